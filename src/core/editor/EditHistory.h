#pragma once

#include "util/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace calvane {

// One run of image bytes that an edit changed: what the run held before it and after it.
struct ByteChange {
    std::uint32_t addr = 0;
    Bytes before;
    Bytes after;
    bool operator==(const ByteChange&) const = default;
};

// One undoable edit of the image: the runs it changed, and the tag that was shown when it was
// made (undoing or redoing it shows that tag again).
struct EditStep {
    std::string tag;
    std::vector<ByteChange> changes;
    // The bytes the step keeps (before and after copies): what the history's bound counts.
    std::size_t heldBytes() const;
};

// The runs in which two images of equal length differ, in ascending order. Runs that lie a
// few bytes apart are joined (the bytes between are the same on both sides), so that a
// command over the word cells of a table gives one run, not one per changed low byte.
std::vector<ByteChange> differingRuns(std::span<const std::uint8_t> before,
                                      std::span<const std::uint8_t> after);

// The multi-level undo of a data editor. It keeps a copy of the image as last recorded: after
// any change to the image, commit() turns what differs from that copy into one step, so
// every path that changes the image (typed cells, the tool bar's commands, paste, a block
// load, a table handed back by another window) is recorded the same way. The steps are
// bounded by count and by the bytes they hold; the oldest go first.
class EditHistory {
public:
    struct Limits {
        std::size_t steps = 1000;
        std::size_t bytes = 16u << 20;
    };

    EditHistory() = default;
    explicit EditHistory(Limits limits) : m_limits(limits) {}

    // Starts over on an image as opened (a bin loaded, a chip read into the editor): nothing
    // to undo or redo.
    void reset(std::span<const std::uint8_t> image);

    // After a change to the image: what differs from the image as last recorded becomes one
    // step, made while `tag` was shown, and the steps that were undone can no longer be
    // redone. False, and the redo steps kept, when nothing differs.
    bool commit(std::span<const std::uint8_t> image, const std::string& tag);

    // Puts back the bytes the last step changed, as they were before it. The step undone, or
    // null when there is none (or the image is not of the length recorded); valid until the
    // history changes again.
    const EditStep* undo(std::span<std::uint8_t> image);
    // Makes the last undone step again. The step redone, or null when there is none.
    const EditStep* redo(std::span<std::uint8_t> image);

    // Takes the image as it stands as the recorded state without making a step: for a change
    // that follows an undo or redo by itself (the checksum's correction word set again).
    void follow(std::span<const std::uint8_t> image);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    std::size_t undoCount() const { return m_done; }
    std::size_t redoCount() const { return m_steps.size() - m_done; }
    std::size_t heldBytes() const { return m_held; }

private:
    void apply(const EditStep& step, bool forward, std::span<std::uint8_t> image);
    void dropOldest();

    Limits m_limits;
    Bytes m_recorded;             // the image as the last step (or reset) left it
    std::deque<EditStep> m_steps; // the oldest first; [0, m_done) done, the rest undone
    std::size_t m_done = 0;
    std::size_t m_held = 0;
};

} // namespace calvane
