/*
 * Keeps one context per thread and builds its temporary storage lazily: a monotonic arena over a
 * fixed buffer that draws more from the heap once the buffer is full. init_thread_context replaces
 * any earlier storage, release_thread_context deletes it, and reset_temporary_storage frees
 * everything allocated from it at once. log_message sends each message to the context's logger, or
 * to runtime_logger when none is set.
 */
#include "context.h"

#include <cstdio>
#include <cstring>

thread_local Context context;

Temporary_Storage::Temporary_Storage(size_t bytes)
    : buffer(new std::byte[bytes]), size(bytes), arena(buffer.get(), bytes, std::pmr::new_delete_resource()) {}

namespace {
Temporary_Storage* ensure_temporary_storage() {
    // Made here with the default size when a thread never called init_thread_context, so such a
    // thread must still call release_thread_context before it ends.
    if (!context.temporary_storage) context.temporary_storage = new Temporary_Storage(DEFAULT_TEMPORARY_STORAGE_SIZE);
    return context.temporary_storage;
}
}  // namespace

void init_thread_context(int thread_index, size_t temporary_size) {
    // Released first, so calling init twice does not leak the storage made the first time.
    release_thread_context();
    context.thread_index = thread_index;
    context.temporary_storage = new Temporary_Storage(temporary_size);
}

void release_thread_context() {
    delete context.temporary_storage;
    context.temporary_storage = nullptr;
}

std::pmr::memory_resource* temporary_allocator() { return &ensure_temporary_storage()->arena; }

// release returns the arena to the start of its buffer and hands back any extra heap blocks; every
// pointer taken from it before this dangles.
void reset_temporary_storage() { ensure_temporary_storage()->arena.release(); }

void runtime_logger(std::string_view message, Log_Flags flags, void*) {
    if (flags & LOG_FLAG_VERBOSE_ONLY) return;
    FILE* stream = (flags & LOG_FLAG_ERROR) ? stderr : stdout;
    // One write per line, so lines of two threads never interleave.
    bool needs_newline = message.empty() || message.back() != '\n';
    char small[512];
    size_t total = message.size() + (needs_newline ? 1 : 0);
    std::unique_ptr<char[]> large;
    char* line = small;
    // A 600-byte message without a newline needs 601 bytes, more than the 512 on the stack, so it
    // goes to the heap instead.
    if (total > sizeof small) {
        large.reset(new char[total]);
        line = large.get();
    }
    std::memcpy(line, message.data(), message.size());
    if (needs_newline) line[message.size()] = '\n';
    fwrite(line, 1, total, stream);
    // Flushed at once, so that a line reaches the stream even if the process then stops abruptly.
    fflush(stream);
}

void log_message(std::string_view message, Log_Flags flags) {
    if (context.logger) {
        context.logger(message, flags, context.logger_data);
    } else {
        runtime_logger(message, flags, nullptr);
    }
}
