// The pixels of one output of a wlroots compositor as its frame holds them,
// for the end-to-end tests: grim scales what it copies to the output's
// logical size times a scale of its own, which resamples an output at a
// fractional scale, so it cannot tell what such an output shows pixel for
// pixel. This program asks the compositor's screencopy manager
// (zwlr_screencopy_manager_v1, version 1) for one frame of the output,
// without the cursor, and writes it unchanged as a binary PPM.
//
//   kromlo_output_copy N > out.ppm    the Nth output (from 1) in the order the
//                                     compositor announces them
//
// The protocol's two interfaces are declared here by hand, as far as this
// program uses them, in the protocol's order.

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

extern const wl_interface kFrameInterface;

const wl_interface* kCaptureTypes[] = {&kFrameInterface, nullptr, &wl_output_interface};
const wl_interface* kCopyTypes[] = {&wl_buffer_interface};
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr};

const wl_message kManagerRequests[] = {
    {"capture_output", "nio", kCaptureTypes},
};
const wl_interface kManagerInterface = {
    "zwlr_screencopy_manager_v1", 1, 1, kManagerRequests, 0, nullptr};

const wl_message kFrameRequests[] = {
    {"copy", "o", kCopyTypes},
    {"destroy", "", kNoTypes},
};
const wl_message kFrameEvents[] = {
    {"buffer", "uuuu", kNoTypes},
    {"flags", "u", kNoTypes},
    {"ready", "uuu", kNoTypes},
    {"failed", "", kNoTypes},
};
const wl_interface kFrameInterface = {
    "zwlr_screencopy_frame_v1", 1, 2, kFrameRequests, 4, kFrameEvents};

struct State {
    wl_proxy* manager = nullptr;
    wl_shm* shm = nullptr;
    std::vector<wl_output*> outputs;
    std::uint32_t format = 0, width = 0, height = 0, stride = 0, flags = 0;
    bool buffer = false, ready = false, failed = false;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    auto* state = static_cast<State*>(data);
    if (std::strcmp(interface, kManagerInterface.name) == 0)
        state->manager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        state->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, wl_output_interface.name) == 0)
        state->outputs.push_back(
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1)));
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// The frame's events, in the order of kFrameEvents.
void Buffer(void* data, wl_proxy*, std::uint32_t format, std::uint32_t width, std::uint32_t height,
            std::uint32_t stride) {
    auto* state = static_cast<State*>(data);
    state->format = format;
    state->width = width;
    state->height = height;
    state->stride = stride;
    state->buffer = true;
}
void Flags(void* data, wl_proxy*, std::uint32_t flags) {
    static_cast<State*>(data)->flags = flags;
}
void Ready(void* data, wl_proxy*, std::uint32_t, std::uint32_t, std::uint32_t) {
    static_cast<State*>(data)->ready = true;
}
void Failed(void* data, wl_proxy*) {
    static_cast<State*>(data)->failed = true;
}
struct FrameListener {
    decltype(&Buffer) buffer;
    decltype(&Flags) flags;
    decltype(&Ready) ready;
    decltype(&Failed) failed;
};
const FrameListener kFrameListener = {Buffer, Flags, Ready, Failed};

int Fail(const char* why) {
    std::fprintf(stderr, "kromlo_output_copy: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const int index = argc == 2 ? std::atoi(argv[1]) : 0;
    if (index < 1)
        return Fail("usage: kromlo_output_copy N");
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return Fail("no Wayland display");
    State state;
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistryListener, &state);
    wl_display_roundtrip(display);
    if (!state.manager || !state.shm)
        return Fail("the compositor offers no screencopy");
    if (std::size_t(index) > state.outputs.size())
        return Fail("no such output");

    auto* frame = wl_proxy_marshal_constructor(state.manager, 0, &kFrameInterface, nullptr, 0,
                                               state.outputs[std::size_t(index) - 1]);
    wl_proxy_add_listener(
        frame, reinterpret_cast<void (**)(void)>(const_cast<FrameListener*>(&kFrameListener)),
        &state);
    while (!state.buffer && !state.failed)
        if (wl_display_dispatch(display) < 0)
            return Fail("the connection broke");
    // xrgb8888 or argb8888, the formats that every compositor offers.
    if (state.failed || state.format > 1)
        return Fail("the compositor offers no frame in xrgb8888 or argb8888");

    const std::size_t bytes = std::size_t(state.stride) * state.height;
    const int fd = memfd_create("kromlo-output-copy", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0)
        return Fail("no shared memory");
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        return Fail("no shared memory");
    wl_shm_pool* pool = wl_shm_create_pool(state.shm, fd, std::int32_t(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, std::int32_t(state.width), std::int32_t(state.height),
                                  std::int32_t(state.stride), state.format);
    wl_proxy_marshal(frame, 0, buffer);
    while (!state.ready && !state.failed)
        if (wl_display_dispatch(display) < 0)
            return Fail("the connection broke");
    if (state.failed)
        return Fail("the compositor did not copy the output");

    std::printf("P6\n%u %u\n255\n", state.width, state.height);
    std::vector<unsigned char> row(std::size_t(state.width) * 3);
    for (std::uint32_t y = 0; y < state.height; ++y) {
        const std::uint32_t from = (state.flags & 1) ? state.height - 1 - y : y; // y_invert
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(memory) + std::size_t(from) * state.stride);
        for (std::uint32_t x = 0; x < state.width; ++x) {
            row[x * 3] = (pixels[x] >> 16) & 0xFF;
            row[x * 3 + 1] = (pixels[x] >> 8) & 0xFF;
            row[x * 3 + 2] = pixels[x] & 0xFF;
        }
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    return 0;
}
