/*
 * Wraps and unwraps a BIFF8 Workbook stream in an OLE2 compound file, entirely in memory through
 * libgsf. GsfPtr owns each GObject and drops its reference at scope exit. Both entry points call
 * initialiseOnce first, so libgsf is set up and silenced before any use.
 */
#include "OleContainer.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

namespace calvane::xls {

namespace {

struct Unref {
    void operator()(void* object) const {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GsfPtr = std::unique_ptr<T, Unref>;

// std::call_once runs the setup exactly once, even when several threads read or write workbooks at
// the same time.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged file gets one message from us; libgsf's own warnings would go to stderr.
        const auto quiet = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {};
        // The handler covers every level and the fatal flag in these domains, so libgsf's messages
        // are dropped rather than printed.
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:utils"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), quiet,
                              nullptr);
    });
}

// Copies the message before freeing the GError, and falls back to `fallback` when there is no
// error or no message.
std::string takeMessage(GError* error, const char* fallback) {
    std::string message = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    return message;
}

} // namespace

Result<Bytes> packWorkbookStream(std::span<const std::uint8_t> stream) {
    initialiseOnce();
    GsfPtr<GsfOutput> memory(gsf_output_memory_new());
    GsfPtr<GsfOutfile> file(gsf_outfile_msole_new(memory.get()));
    if (!file)
        return Status::failure("cannot start a compound file");
    {
        // FALSE asks for a stream, not a storage. The child lives in its own scope, so it is
        // closed and released before the compound file itself is closed.
        GsfPtr<GsfOutput> child(gsf_outfile_new_child(file.get(), "Workbook", FALSE));
        if (!child || !gsf_output_write(child.get(), stream.size(), stream.data()) ||
            !gsf_output_close(child.get()))
            return Status::failure("cannot write the Workbook stream");
    }
    if (!gsf_output_close(GSF_OUTPUT(file.get())))
        return Status::failure("cannot finish the compound file");
    // The bytes are copied out while `memory` is still alive; it is released only when the
    // function returns.
    const auto* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    const auto size = static_cast<std::size_t>(gsf_output_size(memory.get()));
    return Bytes(bytes, bytes + size);
}

Result<Bytes> unpackWorkbookStream(std::span<const std::uint8_t> file) {
    initialiseOnce();
    // FALSE tells libgsf not to free the bytes: the caller's span stays their owner and must
    // outlive `memory`, which it does within this call.
    GsfPtr<GsfInput> memory(gsf_input_memory_new(file.data(), gsf_off_t(file.size()), FALSE));
    if (!memory)
        return Status::failure("cannot be read");
    GError* error = nullptr;
    GsfPtr<GsfInfile> ole(gsf_infile_msole_new(memory.get(), &error));
    if (!ole)
        return Status::failure("not an Excel 97-2003 workbook (" +
                               takeMessage(error, "no compound file") + ")");
    GsfPtr<GsfInput> stream(gsf_infile_child_by_name(ole.get(), "Workbook"));
    if (!stream) {
        if (GsfPtr<GsfInput> old(gsf_infile_child_by_name(ole.get(), "Book")); old)
            return Status::failure("an Excel 5 workbook; save it as Excel 97-2003");
        return Status::failure("not an Excel 97-2003 workbook (no Workbook stream)");
    }
    const gsf_off_t size = gsf_input_size(stream.get());
    // A stream cannot hold more bytes than the whole file, so a larger size is refused before it
    // can drive an allocation.
    if (size < 0 || std::uint64_t(size) > file.size())
        return Status::failure("damaged: the Workbook stream is longer than the file");
    Bytes out(static_cast<std::size_t>(size));
    // An empty stream gives an empty result without a read.
    if (size > 0 && !gsf_input_read(stream.get(), std::size_t(size), out.data()))
        return Status::failure("damaged: the Workbook stream cannot be read");
    return out;
}

} // namespace calvane::xls
