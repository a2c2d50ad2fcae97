// The program's entry point.
#include "program/program_startup.h"

int main(int argc, char** argv) { return folivant::RunProgram(argc, argv); }
