// Program entry. The window and the batch modes arrive with their subsystems.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fputs("quillbeat: this build has no window and no batch mode yet\n", stderr);
    return 0;
}
