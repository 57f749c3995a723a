/* A stand-in for the colour-scheme editor on Windows: reads the 32 palette keys of the
 * file named on its command line through the profile API and writes what it read, with
 * the path it was given, to that path plus ".read". The record is moved into place
 * when complete, so a reader never sees half of it. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t *argv[])
{
    wchar_t part[MAX_PATH + 16], done[MAX_PATH + 16], key[16];
    char given[4 * MAX_PATH];
    if (argc < 2)
        return 2;
    _snwprintf(part, MAX_PATH + 16, L"%ls.read.part", argv[1]);
    _snwprintf(done, MAX_PATH + 16, L"%ls.read", argv[1]);
    FILE *out = _wfopen(part, L"wb");
    if (!out)
        return 1;
    WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, given, sizeof given, NULL, NULL);
    fprintf(out, "%d\n%s\n", argc - 1, given);
    for (int n = 1; n <= 16; ++n) {
        _snwprintf(key, 16, L"Farbe%d", n);
        const int colour = (int)GetPrivateProfileIntW(L"Palette", key, 4711, argv[1]);
        _snwprintf(key, 16, L"FarbeGes%d", n);
        const int used = (int)GetPrivateProfileIntW(L"Palette", key, 4711, argv[1]);
        fprintf(out, "%d %d\n", colour, used);
    }
    fclose(out);
    return MoveFileExW(part, done, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
