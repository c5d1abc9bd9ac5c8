/* Drops files on a window the way a file manager does: the XDND protocol (version 5), with the
 * files offered as text/uri-list from a window of its own. Exits 0 once the target says the drop
 * is finished, 1 when it refuses the drop or stops answering. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

/* Opened by main before any helper runs; they all use this one connection. */
static Display* display;
/* Owns the selection and is named as the sender in each message, so the target's replies and
   requests come back to it. */
static Window source;

/* False makes the server create the name if it is new, so the result can be compared with atoms
   the target sends. */
static Atom atom(const char* name) {
    return XInternAtom(display, name, False);
}

/* A timestamp of the server's own: the target converts the selection at the drop's time. */
static Time server_time(void) {
    XSelectInput(display, source, PropertyChangeMask);
    /* Appending zero bytes leaves the property as it was but still raises a PropertyNotify, which
       carries the server's time. The event mask has to be selected first, or the wait below would
       never end. */
    XChangeProperty(display, source, XA_WM_NAME, XA_STRING, 8, PropModeAppend, NULL, 0);
    XEvent event;
    do XWindowEvent(display, source, PropertyChangeMask, &event);
    while (event.type != PropertyNotify);
    return event.xproperty.time;
}

static void send_message(Window target, const char* type, long l1, long l2, long l3, long l4) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    /* The protocol wants the source window in the first slot, so callers supply only the remaining
       four. */
    event.xclient.data.l[0] = (long)source;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    /* Needed before an exit: main returns right after XdndLeave without closing the display, and a
       message still in Xlib's buffer would be lost. */
    XFlush(display);
}

/* Hands the offered files to whoever asks for them during the drop. */
static void answer(const XSelectionRequestEvent* request, const char* uris) {
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request->requestor;
    reply.xselection.selection = request->selection;
    reply.xselection.target = request->target;
    reply.xselection.time = request->time;
    /* None tells the requestor that the conversion is refused; it stays so for any target other
       than the two below. */
    reply.xselection.property = None;
    /* Older clients may leave the property unset; by convention the target's name then serves as
       the property. */
    Atom property = request->property != None ? request->property : request->target;
    if (request->target == atom("text/uri-list")) {
        XChangeProperty(display, request->requestor, property, request->target, 8, PropModeReplace,
                        (const unsigned char*)uris, (int)strlen(uris));
        reply.xselection.property = property;
    } else if (request->target == atom("TARGETS")) {
        /* Format 32 data is passed to Xlib as an array of longs, which is what Atom is, so the
           array goes in unconverted. */
        Atom targets[] = {atom("TARGETS"), atom("text/uri-list")};
        XChangeProperty(display, request->requestor, property, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char*)targets, 2);
        reply.xselection.property = property;
    }
    /* Sent after the property is written, since the requestor reads it as soon as it is notified. */
    XSendEvent(display, request->requestor, False, NoEventMask, &reply);
    XFlush(display);
}

/* Waits for the next event up to the deadline; 0 once it has passed. */
static int next_event(XEvent* event, time_t deadline) {
    /* Xlib's own queue is checked before sleeping: events already read from the socket would not
       make it readable again. An event already waiting is returned even past the deadline. */
    while (!XPending(display)) {
        if (time(NULL) >= deadline) return 0;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(display), &readable);
        /* Sleeps at most a tenth of a second, so the deadline is looked at again. Both the set and
           the timeout are rebuilt on each pass because select may change them. */
        struct timeval wait = {0, 100000};
        select(ConnectionNumber(display) + 1, &readable, NULL, NULL, &wait);
    }
    XNextEvent(display, event);
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: xdnd_drop WINDOW_ID X Y FILE_URI...\n");
        return 2;
    }
    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xdnd_drop: cannot open display\n");
        return 1;
    }
    /* Base 0 accepts the window's id in decimal or, with 0x, in hexadecimal. */
    Window target = (Window)strtoul(argv[1], NULL, 0);
    /* One byte for the terminator, then two per file for the line ending: a single URI of 10
       characters takes 13. The zeroed buffer gives strcat an empty string to start from. */
    size_t length = 1;
    for (int i = 4; i < argc; ++i) length += strlen(argv[i]) + 2;
    char* uris = calloc(length, 1);
    for (int i = 4; i < argc; ++i) {
        strcat(uris, argv[i]);
        strcat(uris, "\r\n");
    }
    source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Time now = server_time();
    /* Ownership is taken before the target hears of the drag, as it may ask for the files from
       then on. */
    XSetSelectionOwner(display, atom("XdndSelection"), source, now);

    int x = 0, y = 0;
    Window child;
    /* X and Y are given relative to the target, but XdndPosition carries coordinates of the root
       window. */
    XTranslateCoordinates(display, target, DefaultRootWindow(display), atoi(argv[2]), atoi(argv[3]),
                          &x, &y, &child);
    /* The version sits in the top byte. The lowest bit stays 0: at most three types are offered,
       so they fit in the message itself. */
    send_message(target, "XdndEnter", 5L << 24, (long)atom("text/uri-list"), 0, 0);
    /* Both coordinates share one value, x in the upper 16 bits: 300 and 200 give 19661000. */
    send_message(target, "XdndPosition", 0, ((long)x << 16) | y, (long)now,
                 (long)atom("XdndActionCopy"));

    /* One limit of 20 seconds for the whole exchange, not for each event. */
    const time_t deadline = time(NULL) + 20;
    int dropped = 0;
    XEvent event;
    while (next_event(&event, deadline)) {
        /* Answered before the drop as well as after it, since the target chooses when to read the
           files. */
        if (event.type == SelectionRequest) {
            answer(&event.xselectionrequest, uris);
        } else if (event.type == ClientMessage &&
                   event.xclient.message_type == atom("XdndStatus") && !dropped) {
            /* Bit 0 of the status says whether the target would accept a drop at this position. */
            if (!(event.xclient.data.l[1] & 1)) {
                send_message(target, "XdndLeave", 0, 0, 0, 0);
                fprintf(stderr, "xdnd_drop: the window refuses the drop\n");
                return 1;
            }
            /* Carries the time at which the selection was taken, for the target to use in its
               request. The flag then keeps a later status from causing a second drop. */
            send_message(target, "XdndDrop", 0, (long)now, 0, 0);
            dropped = 1;
        } else if (event.type == ClientMessage &&
                   event.xclient.message_type == atom("XdndFinished")) {
            return 0;
        }
    }
    fprintf(stderr, "xdnd_drop: no answer from the window\n");
    return 1;
}
