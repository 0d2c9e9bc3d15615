// The simulated load program.
int main() { return 0; }
