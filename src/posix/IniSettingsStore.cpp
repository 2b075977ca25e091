/*
 * Reads and writes settings files in the INI layout QSettings writes on Unix. A read parses the
 * whole file into ordered key-path entries; a write parses, replaces or appends one entry,
 * serializes everything grouped by section and renames a private temporary file over the original
 * while holding a lock file. The ini helpers convert keys and values between plain text and
 * escaped forms: keys use percent escapes and a backslash for slash, values use C-style escapes,
 * quotes and an '@' prefix.
 */
#include "IniSettingsStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace calvane {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Encodes one code point as UTF-8 by range: below 0x80 one byte, below 0x800 two, below 0x10000
// three, else four; 0xB0 becomes 0xC2 0xB0.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code points of a UTF-8 text; a byte that starts no valid sequence stands for itself.
std::u32string codePoints(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte sets the count of continuation bytes and the mask keeps its payload bits:
        // 0xC3 with extra 1 keeps 0x03.
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        // True when the sequence's last byte lies inside the text; the added 1 keeps a single byte
        // valid at the last index.
        bool valid = i + extra < text.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; valid && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            valid = (c & 0xC0) == 0x80;
            cp = cp << 6 | (c & 0x3F);
        }
        // A stray continuation byte has extra 0 but is not ASCII, so like a cut-off sequence it
        // stands for itself.
        if (!valid || (b >= 0x80 && extra == 0)) {
            out += b;
            ++i;
        } else {
            out += cp;
            i += static_cast<std::size_t>(extra) + 1;
        }
    }
    return out;
}

// As QByteArray::number(n, 16) writes it: lower case, no leading zeros.
std::string hexLower(unsigned n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // The do-while writes at least one digit: 0 gives "0", 0x1F gives "1f".
    do {
        out.insert(out.begin(), kDigits[n & 0xF]);
        n >>= 4;
    } while (n != 0);
    return out;
}

// -1 for any non-hex character; callers also use it for octal digits by checking the digit against
// the base.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Carriage return counts as a blank, so CRLF line ends read from the binary stream are dropped.
std::string trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// One value line of a file: its key path ("Ports/COM1") and its value as written.
struct Entry {
    std::string path;
    std::string raw;
};

// Replacing in place keeps a key at its first position, so rewriting a value never moves its line.
void setEntry(std::vector<Entry>& entries, const std::string& path, const std::string& raw) {
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return e.path == path; });
    if (same != entries.end())
        same->raw = raw;
    else
        entries.push_back({path, raw});
}

// Every value of one file, in file order.
std::vector<Entry> parse(const std::filesystem::path& file) {
    std::vector<Entry> entries;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        const std::string text = trim(line);
        // Lines starting with ';' or '#' are comments.
        if (text.empty() || text[0] == ';' || text[0] == '#')
            continue;
        if (text.front() == '[') {
            // A header without ']' takes the rest of the line as its name.
            const std::size_t close = text.find(']');
            section = ini::unescapeKey(
                text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // [General] holds top-level keys, which get no section prefix.
            if (section == "General")
                section.clear();
            continue;
        }
        const std::size_t equals = text.find('=');
        // Lines without '=' are skipped, as are keys that unescape to nothing.
        if (equals == std::string::npos)
            continue;
        const std::string key = ini::unescapeKey(trim(text.substr(0, equals)));
        if (key.empty())
            continue;
        // Section and key join with '/': COM1=... under [Ports] gives "Ports/COM1".
        const std::string path = section.empty() ? key : section + "/" + key;
        const std::string raw = trim(text.substr(equals + 1));
        // A later line of the same key wins, as in QSettings.
        setEntry(entries, path, raw);
    }
    return entries;
}

// The file text: values grouped by their first group in order of first appearance, top-level
// values in [General].
std::string serialize(const std::vector<Entry>& entries) {
    std::vector<std::string> sections;
    const auto sectionOf = [](const std::string& path) {
        const std::size_t slash = path.find('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash);
    };
    for (const Entry& e : entries) {
        const std::string s = sectionOf(e.path);
        if (std::find(sections.begin(), sections.end(), s) == sections.end())
            sections.push_back(s);
    }
    // Moves the top-level section first while the others keep their order of first appearance:
    // "Ports/COM1", "x", "Ui/a" give [General], [Ports], [Ui].
    std::stable_partition(sections.begin(), sections.end(),
                          [](const std::string& s) { return s.empty(); });
    std::ostringstream out;
    bool first = true;
    for (const std::string& s : sections) {
        if (!first)
            out << '\n';
        first = false;
        // A real group named General is written as %General so it is not read back as the
        // top-level section.
        out << '['
            << (s.empty()        ? "General"
                : s == "General" ? "%General"
                                 : ini::escapeKey(s))
            << "]\n";
        for (const Entry& e : entries) {
            if (sectionOf(e.path) != s)
                continue;
            // Only the first slash splits section from key, so "A/B/c" goes under [A] as "B/c",
            // escaped to B\c.
            const std::string key = s.empty() ? e.path : e.path.substr(s.size() + 1);
            out << ini::escapeKey(key) << '=' << e.raw << '\n';
        }
    }
    return out.str();
}

// QSettings takes "<file>.lock" (a QLockFile) around every write; so does this store, so the
// editor and the command line never interleave their rewrites of one file.
class LockFile {
public:
    // Tries for up to 5 seconds to create the lock; O_EXCL makes creation fail while another
    // process holds it. The file records the pid, a program name and the host, one per line.
    explicit LockFile(std::filesystem::path path) : m_path(std::move(path)) {
        using namespace std::chrono;
        const auto until = steady_clock::now() + seconds(5);
        for (;;) {
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                char host[256] = {};
                ::gethostname(host, sizeof host - 1);
                const std::string content =
                    std::to_string(::getpid()) + "\ncalvane-cli\n" + host + "\n";
                const ssize_t written = ::write(fd, content.data(), content.size());
                (void)written;
                ::close(fd);
                m_held = true;
                return;
            }
            // Any error other than an existing file, or running out of time, gives up with held()
            // false.
            if (errno != EEXIST || steady_clock::now() > until)
                return;
            // A stale lock is removed and creation tried again at once; a live one is polled every
            // 20 ms.
            if (stale())
                ::unlink(m_path.c_str());
            else
                std::this_thread::sleep_for(milliseconds(20));
        }
    }
    // Only a lock this object created is removed.
    ~LockFile() {
        if (m_held)
            ::unlink(m_path.c_str());
    }
    bool held() const { return m_held; }

private:
    // Left by a process that is gone, or older than QLockFile's 30 s stale time.
    bool stale() const {
        std::ifstream in(m_path);
        long pid = 0;
        in >> pid;
        // Signal 0 only tests for the process; ESRCH means it does not exist, while a permission
        // error means it does, leaving the age test.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            return true;
        struct stat info {};
        // Otherwise stale when the file was last modified more than 30 seconds ago.
        return ::stat(m_path.c_str(), &info) == 0 && ::time(nullptr) - info.st_mtime > 30;
    }

    std::filesystem::path m_path;
    bool m_held = false;
};

// The file holds the update account's password: only its owner may read it, from the first
// byte on (the mode is set before anything is written, also over a leftover file).
bool writePrivateFile(const std::filesystem::path& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open applies only when the file is created and is narrowed by the umask,
    // so fchmod sets 0600 also on a leftover file.
    bool ok = ::fchmod(fd, 0600) == 0;
    // Loops because write may take fewer bytes than asked; a zero or negative result stops with
    // failure.
    for (std::size_t done = 0; ok && done < content.size();) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        ok = written > 0;
        done += ok ? static_cast<std::size_t>(written) : 0;
    }
    // A failing close also counts as failure, since buffered data may be lost there.
    return ::close(fd) == 0 && ok;
}

// The name is not escaped here; escapeKey does that when the file is written.
std::string pathOf(std::string_view section, std::string_view name) {
    return qtGroupPath(section) + "/" + std::string(name);
}

} // namespace

// XDG_CONFIG_HOME when set and not empty, taken against HOME when relative; else HOME/.config,
// with "/" for an unset HOME.
std::filesystem::path userConfigFolder() {
    const char* home = std::getenv("HOME");
    const std::filesystem::path homePath = home ? home : "/";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (!xdg || !*xdg)
        return homePath / ".config";
    const std::filesystem::path folder = xdg;
    return folder.is_absolute() ? folder : homePath / folder;
}

namespace ini {

std::string escapeValue(std::string_view text) {
    std::string out;
    // A leading '@' is doubled so the value is not read as a marker such as @Invalid();
    // unescapeValue drops one of the two.
    if (!text.empty() && text.front() == '@')
        out += '@';
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (const char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        // Separators make the whole value quoted, so unescapeValue does not split a,b at its
        // comma.
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // After a \x escape a hex digit would read as part of it, so it is escaped too.
        if (escapeNextIfDigit && hexValue(c) >= 0) {
            // Byte 0x01 then 'a' gives \x1 then \x61, since a bare 'a' would extend \x1 to \x1a;
            // the flag stays set for further digits.
            out += "\\x" + hexLower(ch);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case '\0':
            out += "\\0";
            // unescapeValue reads following octal digits into a \0 escape, so the flag is set here
            // too.
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        default:
            // Other control bytes use hex escapes; bytes from 0x80 up pass through, leaving UTF-8
            // intact.
            if (ch <= 0x1F) {
                out += "\\x" + hexLower(ch);
                escapeNextIfDigit = true;
            } else {
                out += c;
            }
        }
    }
    // Leading or trailing spaces are kept by quoting, since unescapeValue strips unquoted edge
    // blanks.
    if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

std::optional<std::string> unescapeValue(std::string_view raw) {
    // Single-character escapes; \x and octal escapes are handled after this table, and any other
    // escaped character is dropped.
    static constexpr std::pair<char, char> kEscapes[] = {
        {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'},  {'t', '\t'},
        {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'},
    };
    std::vector<std::string> items;
    std::string current;
    bool inQuotes = false;
    bool quoted = false;
    // Trailing blanks of an unquoted item are not part of it; escaped ones are.
    std::size_t keep = 0;
    // Only an unquoted item loses trailing blanks, and never below keep, the length just after the
    // last escape.
    const auto chop = [&] {
        if (!quoted) {
            while (current.size() > keep && (current.back() == ' ' || current.back() == '\t'))
                current.pop_back();
        }
    };
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
            ++i;
    };
    skipBlanks();
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            // A lone backslash at the end is dropped and ends parsing.
            if (++i >= raw.size())
                break;
            const char e = raw[i++];
            bool done = false;
            for (const auto& [code, value] : kEscapes) {
                if (e == code) {
                    current += value;
                    done = true;
                }
            }
            // \x takes any number of hex digits, an octal escape its first digit plus following
            // 0-7 digits; the value is stored as UTF-8, so \x263a gives three bytes.
            if (!done && (e == 'x' || (e >= '0' && e <= '7'))) {
                const int base = e == 'x' ? 16 : 8;
                char32_t value = e == 'x' ? 0 : static_cast<char32_t>(e - '0');
                while (i < raw.size()) {
                    const int digit = hexValue(raw[i]);
                    if (digit < 0 || digit >= base)
                        break;
                    value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
                    ++i;
                }
                appendUtf8(current, value);
            }
            keep = current.size();
        } else if (c == '"') {
            ++i;
            // Quotes only toggle quoting and are not kept; after a closing quote, blanks up to the
            // next character are skipped.
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            // An unquoted comma ends an item; items are rejoined with ", " below, so a,b reads
            // back as "a, b".
            chop();
            items.push_back(current);
            current.clear();
            keep = 0;
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            current += c;
            ++i;
        }
    }
    chop();
    items.push_back(current);
    // items always has the entry pushed after the loop, so items[0] exists even for empty raw
    // text.
    std::string text = items[0];
    for (std::size_t k = 1; k < items.size(); ++k)
        text += ", " + items[k];
    // The '@' markers apply only to a single unquoted item: "@Invalid()" means no value and "@@x"
    // gives "@x".
    if (items.size() == 1 && !quoted && !text.empty() && text[0] == '@') {
        if (text == "@Invalid()")
            return std::nullopt;
        if (text.rfind("@@", 0) == 0)
            text.erase(0, 1);
    }
    return text;
}

std::string escapeKey(std::string_view key) {
    std::string out;
    // Escaped by code point: '/' becomes '\', letters, digits, '_', '-' and '.' stay, others up to
    // 0xFF become %XX and larger ones %UXXXX, so a space gives %20 and 0x263A gives %U263A.
    for (const char32_t cp : codePoints(key)) {
        if (cp == '/') {
            out += '\\';
        } else if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
                   (cp >= '0' && cp <= '9') || cp == '_' || cp == '-' || cp == '.') {
            out += static_cast<char>(cp);
        } else if (cp <= 0xFF) {
            out += '%';
            out += kHex[cp >> 4];
            out += kHex[cp & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(cp >> shift) & 0xF];
        }
    }
    return out;
}

std::string unescapeKey(std::string_view key) {
    std::string out;
    for (std::size_t i = 0; i < key.size();) {
        const char c = key[i];
        // The reverse of escapeKey's slash rule.
        if (c == '\\') {
            out += '/';
            ++i;
            continue;
        }
        // A '%' as the last character is kept as text.
        if (c != '%' || i + 1 >= key.size()) {
            out += c;
            ++i;
            continue;
        }
        std::size_t first = i + 1;
        std::size_t digits = 2;
        // %U takes four hex digits, otherwise two; "%20" gives a space.
        if (key[first] == 'U') {
            ++first;
            digits = 4;
        }
        char32_t value = 0;
        bool ok = first + digits <= key.size();
        for (std::size_t k = 0; ok && k < digits; ++k) {
            const int d = hexValue(key[first + k]);
            ok = d >= 0;
            value = value * 16 + static_cast<char32_t>(d < 0 ? 0 : d);
        }
        // An incomplete or non-hex escape keeps the '%' as text and goes on with the next
        // character, so "%zz" stays "%zz".
        if (!ok) {
            out += '%';
            ++i;
            continue;
        }
        appendUtf8(out, value);
        i = first + digits;
    }
    return out;
}

} // namespace ini

IniSettingsStore::IniSettingsStore(std::filesystem::path configFolder)
    : m_folder(std::move(configFolder)) {}

std::filesystem::path IniSettingsStore::fileOf(SettingsKey key) const {
    const QtSettingsName name = qtSettingsName(key);
    // The file is <folder>/<organization>/<application>.conf, the names from qtSettingsName.
    return m_folder / std::string(name.organization) / (std::string(name.application) + ".conf");
}

std::optional<std::string> IniSettingsStore::read(SettingsKey key, std::string_view section,
                                                  std::string_view name) const {
    const std::string path = pathOf(section, name);
    // Each read parses the file again, so another process's writes are seen at once; a missing
    // file gives no entries, and a value of @Invalid() reads as absent.
    for (const Entry& e : parse(fileOf(key)))
        if (e.path == path)
            return ini::unescapeValue(e.raw);
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>>
IniSettingsStore::group(SettingsKey key, std::string_view section) const {
    const std::string prefix = qtGroupPath(section) + "/";
    std::vector<std::pair<std::string, std::string>> out;
    for (const Entry& e : parse(fileOf(key))) {
        // Keeps direct children only: with prefix "Ports/", "Ports/COM1" is taken as "COM1" and
        // "Ports/x/y" skipped.
        if (e.path.rfind(prefix, 0) != 0 || e.path.find('/', prefix.size()) != std::string::npos)
            continue;
        // Values that unescape to absent are left out.
        if (std::optional<std::string> value = ini::unescapeValue(e.raw))
            out.emplace_back(e.path.substr(prefix.size()), *value);
    }
    return out;
}

Status IniSettingsStore::write(SettingsKey key, std::string_view section, std::string_view name,
                               std::string_view value) {
    const std::filesystem::path file = fileOf(key);
    const auto refused = [&](const std::string& why) {
        return Status::failure(file.string() + ": cannot write " + std::string(name) + " (" + why +
                               ")");
    };
    std::error_code ec;
    // The folder is made first, since the lock file lives beside the settings file.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return refused(ec.message());
    // The lock spans the read, change and rename below, so a concurrent writer's change is not
    // lost between them.
    const LockFile lock(file.string() + ".lock");
    if (!lock.held())
        return refused("the file is locked by another program");

    std::vector<Entry> entries = parse(file);
    const std::string path = pathOf(section, name);
    const std::string raw = ini::escapeValue(value);
    // Other entries keep their raw escaped text, so only the written key's text changes.
    setEntry(entries, path, raw);

    // Written beside the file and renamed over it, as QSettings does: a reader sees the old
    // file or the new one, never half of one.
    const std::filesystem::path temp = file.string() + ".new";
    if (!writePrivateFile(temp, serialize(entries))) {
        // A failed write leaves the original file as it was; the partial new file is removed.
        std::filesystem::remove(temp, ec);
        return refused("the disk refused the new file");
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return refused(ec.message());
    }
    return Status::success();
}

} // namespace calvane
