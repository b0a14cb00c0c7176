#pragma once

// The plain texts that carry a station or a library folder through drag and drop, also to and
// from other programs: "velumora-station:" and the station's identifier exactly as it stands, or
// "velumora-folder:" and the folder's UUID in upper case. Nothing separates or ends them; the
// identifier owns everything after the prefix. One drag's text/plain holds one payload a line.

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class DragPayload {
    Q_GADGET

public:
    enum Kind : quint8 { station, folder };
    Q_ENUM(Kind)

    static constexpr char stationPrefix[] = "velumora-station:";
    static constexpr char folderPrefix[] = "velumora-folder:";

    [[nodiscard]] static QString stationText(const QString &stationID);
    [[nodiscard]] static QString folderText(const QUuid &folderID);

    // What one text names; none for a text without either prefix (compared exactly, letter case
    // included, at the start only) and for a folder text whose rest is no UUID.
    [[nodiscard]] static std::optional<DragPayload> read(const QString &text);
    // The payloads of a text/plain drop, one a line (at any line break), in order; blank lines
    // are no payload. An unreadable line stays in the list so the drop action skips it in its
    // place. Every drop target splits with this one.
    [[nodiscard]] static QStringList texts(const QString &plainText);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The station's identifier; empty for a folder.
    [[nodiscard]] const QString &stationID() const { return m_station; }
    // The folder's identifier; null for a station.
    [[nodiscard]] const QUuid &folderID() const { return m_folder; }

    bool operator==(const DragPayload &) const = default;

private:
    DragPayload(Kind kind, QString station, QUuid folder) : m_kind(kind), m_station(std::move(station)), m_folder(folder) {}
    Kind m_kind;
    QString m_station;
    QUuid m_folder;
};

// The payload texts for views: what a row drags and how a drop's text/plain splits.
class DragPayloads : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DragPayload)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString station(const QString &stationID) { return DragPayload::stationText(stationID); }
    Q_INVOKABLE static QString folder(const QUuid &folderID) { return DragPayload::folderText(folderID); }
    Q_INVOKABLE static QStringList texts(const QString &plainText) { return DragPayload::texts(plainText); }
};
