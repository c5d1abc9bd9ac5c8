// Starts Tonnelix exactly as the program does, in the working directory, and reports when its
// window is mapped, when its first frame is painted and its memory once idle, then leaves.
#include "app/startup.h"
#include "first_paint.h"

int main(int argc, char** argv) {
    return tonnelix::run_tonnelix(argc, argv);
}
