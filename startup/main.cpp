// Program entry of the zel console.
int main() { return 0; }
