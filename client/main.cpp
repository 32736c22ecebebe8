#include "application/run_application.h"
#include "sanitizer_defaults.h"

int main(int argc, char** argv) { return runApplication(argc, argv); }
