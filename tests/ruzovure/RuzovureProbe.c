/* A host program of the integration-server client: prints properties 1 to 9, one a line ("-" for
   none); given a port, logs in to 127.0.0.1 there and prints the login status and device count. */
#include "Ruzovure.h"

#include <stdio.h>
#include <stdlib.h>

static void printText(const char16_t* text) {
    if (!text) {
        puts("-");
        return;
    }
    for (; *text; ++text)
        putchar(*text < 0x80 ? (int)*text : '?');
    putchar('\n');
}

static const char16_t* wide(const char* text, char16_t* buffer, size_t size) {
    size_t i = 0;
    for (; text[i] && i + 1 < size; ++i)
        buffer[i] = (char16_t)(unsigned char)text[i];
    buffer[i] = 0;
    return buffer;
}

int main(int argc, char** argv) {
    IMS_HANDLE handle = IMSCreate();
    if (!handle)
        return 1;
    for (int32_t id = 1; id <= 9; ++id)
        printText(IMSGetProperty(handle, id));
    if (argc > 1) {
        char16_t address[16], user[16], password[16];
        const int32_t status = IMSLogin(handle, wide("127.0.0.1", address, 16), atoi(argv[1]),
                                        wide("probe", user, 16), wide("secret", password, 16));
        printf("%d\n%d\n", (int)status, (int)IMSGetIPDeviceCount(handle));
    }
    IMSClose(&handle);
    return handle == NULL ? 0 : 2;
}
