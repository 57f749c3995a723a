// Answers profile-string questions for the INI comparison test through the Windows
// functions themselves. Each line of the command file is
// "get<TAB>file<TAB>section<TAB>key" or "set<TAB>file<TAB>section<TAB>key<TAB>value" in UTF-8;
// each answer is one line of the answer file: the value read, or 1/0 for a write.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static WCHAR *Wide(const char *text)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
    WCHAR *wide = malloc(size * sizeof(WCHAR));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, size);
    return wide;
}

static void WriteUtf8(FILE *out, const WCHAR *text, int length)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, NULL, 0, NULL, NULL);
    char *bytes = malloc(size + 1);
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes, size, NULL, NULL);
    fwrite(bytes, 1, size, out);
    free(bytes);
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    FILE *in = fopen(argv[1], "rb");
    FILE *out = fopen(argv[2], "wb");
    if (!in || !out)
        return 3;
    static char line[65536];
    static WCHAR value[4096];
    while (fgets(line, sizeof line, in)) {
        line[strcspn(line, "\r\n")] = 0;
        char *fields[5] = {0};
        int count = 0;
        for (char *part = line; part && count < 5; ++count) {
            fields[count] = part;
            part = strchr(part, '\t');
            if (part)
                *part++ = 0;
        }
        if (count >= 4 && !strcmp(fields[0], "get")) {
            DWORD length = GetPrivateProfileStringW(Wide(fields[2]), Wide(fields[3]), L"<DEF>",
                                                    value, 2048, Wide(fields[1]));
            WriteUtf8(out, value, (int)length);
        } else if (count == 5 && !strcmp(fields[0], "set")) {
            BOOL ok = WritePrivateProfileStringW(Wide(fields[2]), Wide(fields[3]),
                                                 Wide(fields[4]), Wide(fields[1]));
            WritePrivateProfileStringW(NULL, NULL, NULL, Wide(fields[1]));
            fputs(ok ? "1" : "0", out);
        } else {
            fputs("?", out);
        }
        fputs("\n", out);
    }
    fclose(out);
    return 0;
}
