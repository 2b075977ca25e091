#pragma once

#include "editor/EditResult.h"
#include "image/BinImage.h"
#include "image/Checksum.h"

#include <optional>
#include <string>

namespace calvane {

// A data editor's EEC checksum: the rule recognised once on the image as opened, and the
// correction word set again after every edit, so that saves, burner images and emulator loads
// all carry a ROM that sums to 0. An image whose rule was not recognised is never touched.
class ChecksumUpkeep {
public:
    // On an image as opened: a bin loaded, or a chip read into the editor.
    void recognise(const BinImage& image);

    // After every change to the image. With `keep` the word is set right under the rule.
    // Returns the word as the previous change left it when its bytes differ now (set here,
    // or put back by an undo), so that the real-time hand-off sends the word with the edit.
    std::optional<TagSnapshot> afterEdit(BinImage& image, bool keep);

    const ChecksumRule& rule() const { return m_rule; }
    // "checksum OK (2000–9FFF)", "checksum wrong (…)" or "checksum not recognised".
    std::string label(const BinImage& image) const;

private:
    ChecksumRule m_rule;
    // The correction word as the image holds it since the last change; empty without a rule.
    TagSnapshot m_word;
};

} // namespace calvane
