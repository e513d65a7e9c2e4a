#include <cstdio>
int main(int argc, char** argv) {
    std::puts("hatchwell");
    return 0;
}
