#include "QtSettingsStore.h"

#include <QSettings>

#include <memory>

namespace calvane {

namespace {
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

QString keyPath(std::string_view section, std::string_view name) {
    return qs(qtGroupPath(section)) + '/' + qs(name);
}

std::unique_ptr<QSettings> open(SettingsKey key) {
    const QtSettingsName n = qtSettingsName(key);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       qs(n.organization), qs(n.application));
}
} // namespace

std::optional<std::string> QtSettingsStore::read(SettingsKey key, std::string_view section,
                                                 std::string_view name) const {
    const auto settings = open(key);
    const QVariant value = settings->value(keyPath(section, name));
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

Status QtSettingsStore::write(SettingsKey key, std::string_view section, std::string_view name,
                              std::string_view value) {
    const auto settings = open(key);
    settings->setValue(keyPath(section, name), qs(value));
    settings->sync();
    if (settings->status() != QSettings::NoError)
        return Status::failure(settings->fileName().toStdString() + ": cannot write " +
                               std::string(name));
    return Status::success();
}

} // namespace calvane
