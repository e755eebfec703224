// kelhost's commands. Each takes the arguments after its name and returns the exit status.
#pragma once

int runInfo(int argc, char** argv);
int runDemo(int argc, char** argv);
