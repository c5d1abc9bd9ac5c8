#include "app/startup.h"

int main(int argc, char** argv) {
    return tonnelix::run_tonnelix(argc, argv);
}
