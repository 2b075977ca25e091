/*
 * Records undo steps as runs of bytes that differ between a kept copy of the image and the image
 * after a change. commit compares and pushes a step, while undo and redo copy a step's before or
 * after bytes into both the image and the kept copy. follow resyncs the copy without making a
 * step, so the next commit sees only changes made since. The bounds are enforced after each push
 * by dropping the oldest steps.
 */
#include "editor/EditHistory.h"

#include <algorithm>

namespace calvane {

namespace {

// Changed bytes at most this far apart make one run.
constexpr std::size_t kJoinGap = 8;

Bytes copyOf(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t end) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

} // namespace

// A 4-byte run counts 8 bytes here: its before copy and its after copy.
std::size_t EditStep::heldBytes() const {
    std::size_t held = 0;
    for (const ByteChange& change : changes)
        held += change.before.size() + change.after.size();
    return held;
}

std::vector<ByteChange> differingRuns(std::span<const std::uint8_t> before,
                                      std::span<const std::uint8_t> after) {
    std::vector<ByteChange> runs;
    const std::size_t length = std::min(before.size(), after.size());
    std::size_t i = 0;
    while (i < length) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        std::size_t end = i + 1; // one past the last differing byte of the run
        // The scan looks at most kJoinGap bytes past the current end. Differing bytes at 0 and 9
        // (8 equal bytes between) make one run [0,10), while 0 and 10 make two runs. Only the
        // common length of the two images is compared.
        for (std::size_t j = end; j < length && j - end <= kJoinGap; ++j)
            if (before[j] != after[j])
                end = j + 1;
        runs.push_back({static_cast<std::uint32_t>(first), copyOf(before, first, end),
                        copyOf(after, first, end)});
        i = end;
    }
    return runs;
}

void EditHistory::reset(std::span<const std::uint8_t> image) {
    m_recorded.assign(image.begin(), image.end());
    m_steps.clear();
    m_done = 0;
    m_held = 0;
}

bool EditHistory::commit(std::span<const std::uint8_t> image, const std::string& tag) {
    if (image.size() != m_recorded.size()) {
        // Never the case for a loaded editor; an image of another length starts over.
        reset(image);
        return false;
    }
    EditStep step{tag, differingRuns(m_recorded, image)};
    if (step.changes.empty())
        return false;
    // Redo steps are dropped only once there is a real new step, so a commit that finds no
    // difference keeps them.
    while (canRedo()) {
        m_held -= m_steps.back().heldBytes();
        m_steps.pop_back();
    }
    m_held += step.heldBytes();
    m_steps.push_back(std::move(step));
    ++m_done;
    m_recorded.assign(image.begin(), image.end());
    // The newest step stays even when it alone is over the bound.
    while (m_steps.size() > 1 && (m_steps.size() > m_limits.steps || m_held > m_limits.bytes))
        dropOldest();
    return true;
}

const EditStep* EditHistory::undo(std::span<std::uint8_t> image) {
    if (!canUndo() || image.size() != m_recorded.size())
        return nullptr;
    // m_done is lowered first, so it indexes the step being undone.
    --m_done;
    apply(m_steps[m_done], false, image);
    return &m_steps[m_done];
}

const EditStep* EditHistory::redo(std::span<std::uint8_t> image) {
    if (!canRedo() || image.size() != m_recorded.size())
        return nullptr;
    apply(m_steps[m_done], true, image);
    return &m_steps[m_done++];
}

void EditHistory::follow(std::span<const std::uint8_t> image) {
    m_recorded.assign(image.begin(), image.end());
}

void EditHistory::apply(const EditStep& step, bool forward, std::span<std::uint8_t> image) {
    for (const ByteChange& change : step.changes) {
        // Every run lies inside the image: it came from two images of this length.
        const Bytes& bytes = forward ? change.after : change.before;
        std::copy(bytes.begin(), bytes.end(), image.begin() + change.addr);
        // The kept copy is patched as well, so a commit right after an undo or redo finds no
        // difference caused by it.
        std::copy(bytes.begin(), bytes.end(), m_recorded.begin() + change.addr);
    }
}

void EditHistory::dropOldest() {
    m_held -= m_steps.front().heldBytes();
    m_steps.pop_front();
    // Only commit calls this, right after raising m_done to the step count. m_done therefore stays
    // at least 1 and still points just past the done steps.
    --m_done;
}

} // namespace calvane
