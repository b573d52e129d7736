// A print module as an older or newer build would install it: a loadable library that offers
// print jobs under another interface version's entry point only.
extern "C" __attribute__((visibility("default"))) void* velmora_make_print_jobs_v1() {
    return nullptr;
}
