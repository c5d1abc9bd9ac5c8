#include "app/startup.h"
#include "os/process_end.h"

int main(int argc, char** argv) {
    // Everything the program holds is closed when run_tonnelix returns.
    tonnelix::os::end_process(tonnelix::run_tonnelix(argc, argv));
}
