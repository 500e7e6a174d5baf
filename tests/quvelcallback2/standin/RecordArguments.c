/* A stand-in for the main program: writes its working folder and each argument on a line of its own,
   NUL-terminated, to "arguments.txt" in the working folder, then ends. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    char folder[4096];
    if (!getcwd(folder, sizeof folder)) {
        return 1;
    }
    FILE* out = fopen("arguments.tmp", "wb");
    if (!out) {
        return 1;
    }
    fwrite(folder, 1, strlen(folder) + 1, out);
    for (int i = 1; i < argc; ++i) {
        fputs(argv[i], out);
        fputc('\0', out);
    }
    fclose(out);
    return rename("arguments.tmp", "arguments.txt") == 0 ? 0 : 1;
}
