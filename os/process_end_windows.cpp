#include "os/process_end.h"

#include <windows.h>

#include <cstdio>

namespace tonnelix::os {

void end_process(int status) {
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), UINT(status));
    // Not reached: TerminateProcess on this process does not return.
    ::ExitProcess(UINT(status));
}

}  // namespace tonnelix::os
