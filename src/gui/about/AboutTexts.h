#pragma once

#include <QString>

namespace calvane {

// No setting holds a support address, so it is fixed here.
inline constexpr const char* kSupportAddress = "support@calvane.example";
inline constexpr const char* kSupportSubject = "Request for Support From Calvane v3.0.0.0 User";

// "Update 3.0.0.0 -- " followed by the date and time this file was compiled.
QString aboutCaption();

// The warning notice and the change history shown in the about box.
QString aboutNotice();

} // namespace calvane
