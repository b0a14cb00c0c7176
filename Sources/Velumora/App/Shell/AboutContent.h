#pragma once

// What the About window shows: the version and build compiled in, the notes on what is new in
// the interface's language, the program's web links in that language and the copyright line. A
// window made before the language switches follows it: everything is read again then.

#include "VelumoraCore/BuildInfo.h"
#include "VelumoraCore/Updates/ReleaseNotes.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class AboutContent : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString version READ version NOTIFY textsChanged)
    Q_PROPERTY(bool hasNotes READ hasNotes NOTIFY notesChanged)
    Q_PROPERTY(QString notesVersion READ notesVersion NOTIFY notesChanged)
    Q_PROPERTY(QStringList notesItems READ notesItems NOTIFY notesChanged)
    // The folder the notes are read from; the program's resources unless a test points elsewhere.
    Q_PROPERTY(QString notesFolder READ notesFolder WRITE setNotesFolder NOTIFY notesChanged)
    Q_PROPERTY(QString authorLabel READ authorLabel NOTIFY textsChanged)
    Q_PROPERTY(QString authorName READ authorName NOTIFY textsChanged)
    Q_PROPERTY(QUrl siteLink READ siteLink NOTIFY textsChanged)
    // The site's domain name, the title of its link.
    Q_PROPERTY(QString siteName READ siteName NOTIFY textsChanged)
    Q_PROPERTY(QUrl appPageLink READ appPageLink NOTIFY textsChanged)
    Q_PROPERTY(QString copyright READ copyright NOTIFY textsChanged)

public:
    explicit AboutContent(QObject *parent = nullptr);

    // "Версія 1.4 (212)", with "—" for a value that is missing.
    [[nodiscard]] static QString versionText(const BuildInfo &build);
    [[nodiscard]] QString version() const { return versionText(BuildInfo::fromInfoDictionary(BuildInfo::mainInfoDictionary())); }

    [[nodiscard]] bool hasNotes() const { return m_notes.has_value(); }
    [[nodiscard]] QString notesVersion() const { return m_notes ? m_notes->version : QString(); }
    [[nodiscard]] QStringList notesItems() const { return m_notes ? m_notes->items : QStringList(); }
    [[nodiscard]] const QString &notesFolder() const { return m_folder; }
    void setNotesFolder(const QString &folder);

    [[nodiscard]] static QString authorLabel();
    [[nodiscard]] static QString authorName();
    [[nodiscard]] static QUrl siteLink();
    [[nodiscard]] static QString siteName() { return siteLink().host(); }
    [[nodiscard]] static QUrl appPageLink();
    [[nodiscard]] static QString copyright();

Q_SIGNALS:
    void notesChanged();
    void textsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void languageChanged();

    QString m_folder = QLatin1String(ReleaseNotes::defaultBundle);
    std::optional<ReleaseNotes> m_notes;
};
