// Linked into sanitizer builds alone. Shared libraries stay loaded to the end, so that
// LeakSanitizer can still name the library behind what it finds; Mesa unloads its drivers early.
extern "C" int dlclose(void*) {
    return 0;
}
