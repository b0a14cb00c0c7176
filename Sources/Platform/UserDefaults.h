#pragma once

// A named suite of settings: typed values (Booleans, numbers, texts, lists of them, bytes) under
// text keys, kept in one JSON file per suite in ~/.config/Velumora/ ("settings.json" for the
// standard suite). The file is read once, when the suite is made, and written whole and atomically
// (with its disk sync) soon after a change: changes in quick succession, such as the steps of a
// volume drag, are written once. flush() writes at once what waits; the destructor flushes, and so
// must a quit (the model's quit steps do). A file that does not read as a suite is never overwritten: before the first
// write it is renamed to "<name>.unreadable-<UTC time>" and one warning says so (DataFile).
//
// Main thread only, like everything that uses it.

#include "VelumoraCore/DataFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTimer;

class UserDefaults {
public:
    // The suite in the given file.
    explicit UserDefaults(QString filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // ~/.config/Velumora/<suite>.json; the standard suite is "settings".
    [[nodiscard]] static QString suitePath(const QString &suite = QStringLiteral("settings"));

    [[nodiscard]] const QString &filePath() const { return m_path; }
    // The file existed but did not read as a suite; it is kept aside before the first write.
    [[nodiscard]] bool foundUnreadable() const { return m_unreadable; }

    // --- reading: each gives none when the key is absent or holds another type ---
    [[nodiscard]] bool contains(const QString &key) const { return m_values.contains(key); }
    // The stored value as it is in the file (bytes as {"base64": text}).
    [[nodiscard]] std::optional<QJsonValue> object(const QString &key) const;
    // Only a stored Boolean.
    [[nodiscard]] std::optional<bool> boolean(const QString &key) const;
    // The loose Boolean reading: a Boolean; a number other than 0; a text "true" or "yes" in any
    // case, or one whose leading integer is not 0; false for anything else and when absent.
    [[nodiscard]] bool boolForKey(const QString &key) const;
    // Only a stored number.
    [[nodiscard]] std::optional<double> number(const QString &key) const;
    [[nodiscard]] std::optional<QString> string(const QString &key) const;
    // An array; texts that are not strings are left out.
    [[nodiscard]] std::optional<QStringList> stringArray(const QString &key) const;
    [[nodiscard]] std::optional<QJsonArray> array(const QString &key) const;
    [[nodiscard]] std::optional<QByteArray> data(const QString &key) const;

    // --- writing: each stores the value; the file follows within writeDelayMs ---
    void set(const QString &key, bool value);
    void set(const QString &key, double value);
    void set(const QString &key, const QString &value);
    // A text literal would otherwise be taken as a Boolean.
    void set(const QString &key, const char *value) = delete;
    void set(const QString &key, const QStringList &value);
    void set(const QString &key, const QJsonArray &value);
    void setData(const QString &key, const QByteArray &value);
    // Any JSON value as it stands (tests store values of the wrong type this way).
    void setObject(const QString &key, const QJsonValue &value);
    void remove(const QString &key);

    // Writes the file now when a change waits for it.
    void flush();
    [[nodiscard]] bool hasPendingWrite() const { return m_pending; }
    // How many times the file was written, successfully or not.
    [[nodiscard]] int writeCount() const { return m_writes; }

    // The longest a change waits for its write.
    static constexpr int writeDelayMs = 500;

private:
    void load();
    void scheduleWrite();
    void write();

    QString m_path;
    DataFile m_file;
    QJsonObject m_values;
    bool m_unreadable = false;
    bool m_pending = false;
    int m_writes = 0;
    std::unique_ptr<QTimer> m_timer;
};
