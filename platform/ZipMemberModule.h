#pragma once

// What the module fundtage-zip gives the ZIP reader: libarchive's functions that it calls. libarchive and the
// libraries it brings (nettle, acl, bzip2, libxml2 and its own) took a good part of the window's start-up,
// when most runs open no archive; behind the module they are loaded when the first archive is. Only plain
// function pointers cross the module's border, no C++ type of the program's and no exception. This header
// is the module's as well: it uses neither Qt nor the core.

#include <archive.h>
#include <archive_entry.h>

struct ZipMemberFunctions
{
    decltype(&archive_read_new) read_new;
    decltype(&archive_read_free) read_free;
    decltype(&archive_read_support_format_zip_streamable) support_format_zip_streamable;
    decltype(&archive_read_support_format_zip_seekable) support_format_zip_seekable;
    decltype(&archive_read_set_seek_callback) set_seek_callback;
    decltype(&archive_read_set_callback_data) set_callback_data;
    decltype(&archive_read_set_read_callback) set_read_callback;
    decltype(&archive_read_open1) open1;
    decltype(&archive_read_next_header) next_header;
    decltype(&archive_read_data) read_data;
    decltype(&archive_errno) error_number;
    decltype(&archive_error_string) error_string;
    decltype(&archive_entry_pathname_utf8) entry_pathname_utf8;
    decltype(&archive_entry_pathname) entry_pathname;
    decltype(&archive_entry_filetype) entry_filetype;
    decltype(&archive_entry_is_encrypted) entry_is_encrypted;
};

// The module's one exported function, `extern "C"`, which gives the table above. Its name carries the
// table's version: a module whose table differs lacks it and is refused, rather than called wrongly.
#define FUNDTAGE_ZIP_MEMBER_ENTRY "fundtageZipMemberFunctions1"
using ZipMemberEntry = const ZipMemberFunctions *(*)();
