#include "app/startup.h"
#include "os/process_end.h"
#include "os/shared_library.h"

int main(int argc, char** argv) {
    // Before anything loads a library: the toolkit's plugins, the logo's scaler.
    tonnelix::os::load_libraries_from_trusted_folders();
    // Everything the program holds is closed when run_tonnelix returns.
    tonnelix::os::end_process(tonnelix::run_tonnelix(argc, argv));
}
