#pragma once

#include <string>
#include <string_view>

namespace calvane {

// What the Setup window says under the update server: a plain ftp:// or http:// address sends
// the update account's password as it is typed, so the user is told and pointed to the
// protected forms. Empty for an address that protects it (ftps://, https://), a local
// file:// folder, or no server at all.
std::string updateServerNote(std::string_view server);

} // namespace calvane
