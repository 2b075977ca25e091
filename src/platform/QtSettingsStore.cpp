#include "QtSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace calvane {

namespace {
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QString keyPath(std::string_view section, std::string_view name) {
    return qs(qtGroupPath(section)) + '/' + qs(name);
}

// The file holds the update account's password: only its owner may read it. QSettings
// replaces the file keeping its permissions, so a file made or narrowed to 0600 before the
// write stays so; the permissions are set again afterwards for a file QSettings made itself.
// (The registry has no such file.)
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void keepPrivate(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".conf"))) {
        QFile file(fileName);
        if (!file.exists()) {
            QDir().mkpath(QFileInfo(fileName).absolutePath());
            if (!file.open(QIODevice::WriteOnly))
                return;
            file.close();
        }
        file.setPermissions(kOwnerOnly);
    }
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
    keepPrivate(settings->fileName());
    settings->setValue(keyPath(section, name), qs(value));
    settings->sync();
    keepPrivate(settings->fileName());
    if (settings->status() != QSettings::NoError)
        return Status::failure(settings->fileName().toStdString() + ": cannot write " +
                               std::string(name));
    return Status::success();
}

} // namespace calvane
