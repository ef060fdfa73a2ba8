// Program entry. Until the engine root exists it only reports what it is.
#include <cstdio>

int main() {
    std::printf("Quillimet: the engine root is not built yet.\n");
    return 0;
}
