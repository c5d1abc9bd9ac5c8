#include <windows.h>
// windows.h first: these need its types.
#include <sddl.h>

#include <QCryptographicHash>
#include <QTimer>
#include <QWinEventNotifier>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "os/instance_claim.h"
#include "os/system_text_windows.h"

namespace tonnelix::os {

namespace {

// A line longer than any path or URI is no hand-over: the peer is dropped.
constexpr DWORD kLongestLine = 64 * 1024;
// A peer that says nothing, or never closes, is dropped after this long.
constexpr int kPeerMs = 5000;

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + " : " + windows::error_text(::GetLastError()));
}

// The user of the process's token `token`, in a buffer of its own.
std::unique_ptr<char[]> token_user(HANDLE token) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto buffer = std::make_unique<char[]>(size);
    if (!::GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) return nullptr;
    return buffer;
}

std::unique_ptr<char[]> process_user(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return nullptr;
    const Handle owned(token);
    return token_user(token);
}

SID* sid_of(const std::unique_ptr<char[]>& user) {
    return static_cast<SID*>(reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid);
}

// This process's user, as SDDL spells a SID.
std::wstring own_sid_text() {
    const std::unique_ptr<char[]> user = process_user(::GetCurrentProcess());
    if (!user) fail("utilisateur inconnu");
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid_of(user), &text)) fail("utilisateur inconnu");
    const std::wstring owned(text);
    ::LocalFree(text);
    return owned;
}

// One pipe per library, user and session: pipe names are the whole machine's.
std::wstring pipe_name(const QString& key) {
    DWORD session = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    // Windows' names are the same whatever their case.
    const QByteArray digest =
        QCryptographicHash::hash(key.toLower().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return L"\\\\.\\pipe\\org.tonnelix.Tonnelix-" + std::to_wstring(session) + L"-" +
           own_sid_text() + L"-" + QString::fromLatin1(digest).toStdWString();
}

// True when the process at the other end of `pipe` runs as this process's user.
bool server_is_this_user(HANDLE pipe, ULONG& pid) {
    if (!::GetNamedPipeServerProcessId(pipe, &pid)) return false;
    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;
    const std::unique_ptr<char[]> theirs = process_user(process.get());
    const std::unique_ptr<char[]> ours = process_user(::GetCurrentProcess());
    return theirs && ours && ::EqualSid(sid_of(theirs), sid_of(ours));
}

}  // namespace

// The pipe's one instance, served one peer at a time by overlapped calls whose end the event
// loop hears: connect, read the line, answer, wait for the peer to close, connect again.
struct InstanceClaim::Channel {
    enum class Step { connecting, reading, answering, draining };

    std::wstring name;
    Handle pipe;
    Handle event;
    OVERLAPPED overlapped{};
    Step step = Step::connecting;
    QByteArray line;
    char buffer[kLongestLine];
    std::unique_ptr<QWinEventNotifier> notifier;
    QTimer peer_timer;

    bool pending = false;        // a call is under way, its end still to come on the event
    bool connected_now = false;  // the connect found its peer there already

    ~Channel() { cancel(); }

    // Ends the call under way, if any, before its buffer or the pipe may go.
    void cancel() {
        if (!pending) return;
        ::CancelIo(pipe.get());
        DWORD ignored = 0;
        ::GetOverlappedResult(pipe.get(), &overlapped, &ignored, TRUE);
        pending = false;
    }

    // Records whether the overlapped call just made is under way (or done, its event set).
    bool begun(BOOL ok) {
        pending = ok || ::GetLastError() == ERROR_IO_PENDING;
        return pending;
    }

    void listen() {
        peer_timer.stop();
        line.clear();
        step = Step::connecting;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (begun(::ConnectNamedPipe(pipe.get(), &overlapped))) return;
            if (::GetLastError() == ERROR_PIPE_CONNECTED) {
                connected_now = true;  // heard as any other connect
                ::SetEvent(event.get());
                return;
            }
            // A peer that came and went before the connect: its end is closed, then the next.
            ::DisconnectNamedPipe(pipe.get());
        }
    }

    // Drops the peer, whatever it was doing, and waits for the next.
    void drop() {
        cancel();
        ::DisconnectNamedPipe(pipe.get());
        listen();
    }

    void read(Step next) {
        step = next;
        if (!begun(::ReadFile(pipe.get(), buffer, sizeof buffer, nullptr, &overlapped))) drop();
    }

    // One step further once the call under way has ended; the line, when one came whole.
    std::optional<QByteArray> advance() {
        DWORD done = 0;
        BOOL ok = TRUE;
        if (connected_now) {
            connected_now = false;
        } else {
            if (!pending) return std::nullopt;
            ok = ::GetOverlappedResult(pipe.get(), &overlapped, &done, FALSE);
            if (!ok && ::GetLastError() == ERROR_IO_INCOMPLETE) return std::nullopt;
            pending = false;
        }
        switch (step) {
            case Step::connecting:
                if (!ok && ::GetLastError() != ERROR_PIPE_CONNECTED) {
                    drop();
                    return std::nullopt;
                }
                peer_timer.start(kPeerMs);
                read(Step::reading);
                return std::nullopt;
            case Step::reading: {
                // A message longer than the buffer is more than any line: dropped.
                if (!ok) {
                    drop();
                    return std::nullopt;
                }
                line.append(buffer, int(done));
                if (!line.endsWith('\n')) {
                    read(Step::reading);
                    return std::nullopt;
                }
                const QByteArray whole = line.chopped(1);
                step = Step::answering;
                static const char answer[] = "ok\n";
                if (!begun(
                        ::WriteFile(pipe.get(), answer, sizeof answer - 1, nullptr, &overlapped))) {
                    drop();
                }
                return whole;
            }
            case Step::answering:
                // The starter closes the pipe once it has read the answer: a disconnect here
                // would throw the answer away unread.
                read(Step::draining);
                return std::nullopt;
            case Step::draining:
                drop();
                return std::nullopt;
        }
        return std::nullopt;
    }
};

std::unique_ptr<InstanceClaim> InstanceClaim::take(const QString& key) {
    auto channel = std::make_unique<Channel>();
    channel->name = pipe_name(key);
    // Only this user may connect, or make an instance of it; the first instance's flag makes the
    // creation fail when any exists already, and one instance at most leaves no room for a
    // second server beside ours.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring rules = L"D:P(A;;GA;;;" + own_sid_text() + L")";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        fail("droits du canal");
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE pipe = ::CreateNamedPipeW(
        channel->name.c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        kLongestLine, kLongestLine, 0, &attributes);
    const DWORD error = ::GetLastError();
    ::LocalFree(descriptor);
    if (pipe == INVALID_HANDLE_VALUE) {
        if (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY) return nullptr;
        ::SetLastError(error);
        fail("canal de la bibliothèque");
    }
    channel->pipe.reset(pipe);
    channel->event.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!channel->event) fail("événement");
    channel->overlapped.hEvent = channel->event.get();
    return std::unique_ptr<InstanceClaim>(new InstanceClaim(std::move(channel)));
}

InstanceClaim::InstanceClaim(std::unique_ptr<Channel> channel) : channel_(std::move(channel)) {
    Channel& c = *channel_;
    c.peer_timer.setSingleShot(true);
    connect(&c.peer_timer, &QTimer::timeout, this, [&c] { c.drop(); });
    c.notifier = std::make_unique<QWinEventNotifier>(c.event.get());
    connect(c.notifier.get(), &QWinEventNotifier::activated, this, [this, &c] {
        if (std::optional<QByteArray> line = c.advance()) emit received(*line);
    });
    c.listen();
}

InstanceClaim::~InstanceClaim() = default;

QString InstanceClaim::channel() const {
    return QString::fromStdWString(channel_->name);
}

bool hand_to_claim_holder(const QString& key, const QByteArray& line, int wait_ms) {
    const std::wstring name = pipe_name(key);
    const ULONGLONG deadline = ::GetTickCount64() + ULONGLONG(wait_ms);
    Handle pipe;
    for (;;) {
        // Identification only: the holder may learn who calls, never act as this process.
        pipe.reset(::CreateFileW(
            name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe.get() != INVALID_HANDLE_VALUE) break;
        pipe.release();
        // Busy: another start is handing its line over; the instance is free again soon.
        if (::GetLastError() != ERROR_PIPE_BUSY || ::GetTickCount64() >= deadline) return false;
        ::WaitNamedPipeW(name.c_str(), 200);
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!::SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr)) return false;
    ULONG holder = 0;
    if (!server_is_this_user(pipe.get(), holder)) return false;
    // This process is the one the user just started: it may let the holder come to the front.
    ::AllowSetForegroundWindow(holder);

    const Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return false;
    auto finish = [&](OVERLAPPED& overlapped, BOOL started, DWORD& done) {
        if (!started && ::GetLastError() != ERROR_IO_PENDING) return false;
        const ULONGLONG now = ::GetTickCount64();
        const DWORD left = now >= deadline ? 0 : DWORD(deadline - now);
        if (::WaitForSingleObject(event.get(), left) != WAIT_OBJECT_0) {
            ::CancelIo(pipe.get());
            ::GetOverlappedResult(pipe.get(), &overlapped, &done, TRUE);
            return false;
        }
        return bool(::GetOverlappedResult(pipe.get(), &overlapped, &done, FALSE));
    };
    const QByteArray message = line + '\n';
    OVERLAPPED writing{};
    writing.hEvent = event.get();
    DWORD done = 0;
    if (!finish(
            writing,
            ::WriteFile(pipe.get(), message.constData(), DWORD(message.size()), nullptr, &writing),
            done)) {
        return false;
    }
    char answer[16];
    OVERLAPPED reading{};
    reading.hEvent = event.get();
    if (!finish(reading, ::ReadFile(pipe.get(), answer, sizeof answer, nullptr, &reading), done)) {
        return false;
    }
    return QByteArray(answer, int(done)) == "ok\n";
}

}  // namespace tonnelix::os
