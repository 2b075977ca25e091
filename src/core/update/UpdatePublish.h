#pragma once

#include "UpdateControl.h"
#include "UpdateVerifier.h"
#include "util/Status.h"

#include <filesystem>
#include <string>

namespace calvane {

// The control file a publisher puts beside the files of `folder`: every regular file there
// with its size, SHA-256 and permission bits, in name order. The control file and its
// signature themselves are left out; anything else that is not a plain file name of a
// program folder (a sub-folder, a hidden file, a name with blanks) refuses the folder, named,
// since an update could not install it.
Result<UpdateControl> describeUpdateFolder(const std::filesystem::path& folder,
                                           const std::string& version,
                                           const UpdateVerifier& verifier);

} // namespace calvane
