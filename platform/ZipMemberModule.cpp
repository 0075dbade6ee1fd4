// The module fundtage-zip: libarchive's functions for the ZIP reader of the core (platform/ZipMember.cpp),
// which loads it when it first reads an archive.

#include "ZipMemberModule.h"

#if defined(_WIN32)
#define FUNDTAGE_ZIP_EXPORT __declspec(dllexport)
#else
// Keeps the entry visible to the loader's symbol look-up even where the build hides symbols by
// default.
#define FUNDTAGE_ZIP_EXPORT __attribute__((visibility("default")))
#endif

// Unmangled through `extern "C"`, the name must match the string FUNDTAGE_ZIP_MEMBER_ENTRY letter
// for letter. The compiler does not compare them: if they differ, `resolve` gives null and
// zipFunctions() throws.
extern "C" FUNDTAGE_ZIP_EXPORT const ZipMemberFunctions *fundtageZipMemberFunctions1()
{
    // Static, because zipFunctions() keeps the pointer beyond this call. The initializers must
    // follow the struct's order of declaration; a member left out here would be a null pointer,
    // noticed only when called.
    static const ZipMemberFunctions functions{
        .read_new = &archive_read_new,
        .read_free = &archive_read_free,
        .support_format_zip_streamable = &archive_read_support_format_zip_streamable,
        .support_format_zip_seekable = &archive_read_support_format_zip_seekable,
        .set_seek_callback = &archive_read_set_seek_callback,
        .set_callback_data = &archive_read_set_callback_data,
        .set_read_callback = &archive_read_set_read_callback,
        .open1 = &archive_read_open1,
        .next_header = &archive_read_next_header,
        .read_data = &archive_read_data,
        .error_number = &archive_errno,
        .error_string = &archive_error_string,
        .entry_pathname_utf8 = &archive_entry_pathname_utf8,
        .entry_pathname = &archive_entry_pathname,
        .entry_filetype = &archive_entry_filetype,
        .entry_is_encrypted = &archive_entry_is_encrypted,
    };
    return &functions;
}
