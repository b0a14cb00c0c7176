#pragma once

// The station editor's view of the model: its own copy of the draft the sheet was opened with
// (the library is touched only by save), the draft's checks, the live check of its first usable
// address, its pickers, and saving.
//
// A check's result belongs to the address it checked: when the first usable address changes, the
// check goes back to idle and a check under way is dropped with its late result.

#include "Velumora/Model/StationDraft.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <optional>

class AppModel;
class MenuChoices;
class StationEditorChoices;
class StreamCheck;

class StationEditorModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    Q_MOC_INCLUDE("Velumora/Model/ViewModels/MenuChoices.h")
    Q_MOC_INCLUDE("Velumora/Model/ViewModels/StreamCheck.h")
    QML_ELEMENT
    // Set once, when the sheet is made: the draft is the open sheet's.
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY modelChanged)
    // "Нова станція" or "Редагувати станцію".
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // One line per address, as typed.
    Q_PROPERTY(QStringList streams READ streams NOTIFY streamsChanged)
    // Announced only when lines come or go, so that typing keeps the rows.
    Q_PROPERTY(int streamCount READ streamCount NOTIFY streamCountChanged)
    // "Потік" for the first line, "Дзеркало 1", "Дзеркало 2"… for the others.
    Q_PROPERTY(QStringList streamLabels READ streamLabels NOTIFY streamLabelsChanged)
    Q_PROPERTY(QString homepage READ homepage WRITE setHomepage NOTIFY homepageChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY validityChanged)
    // A usable address, and no check under way.
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY validityChanged)
    Q_PROPERTY(StreamCheck *check READ check CONSTANT)
    Q_PROPERTY(MenuChoices *countries READ countries CONSTANT)
    Q_PROPERTY(MenuChoices *genres READ genres CONSTANT)
    Q_PROPERTY(MenuChoices *folders READ folders CONSTANT)

public:
    explicit StationEditorModel(QObject *parent = nullptr);
    ~StationEditorModel() override;

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] const StationDraft &draft() const { return m_draft; }
    [[nodiscard]] bool editing() const { return m_draft.stationID.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] const QString &name() const { return m_draft.name; }
    void setName(const QString &name);
    [[nodiscard]] const QStringList &streams() const { return m_draft.streams; }
    [[nodiscard]] int streamCount() const { return int(m_draft.streams.size()); }
    [[nodiscard]] QStringList streamLabels() const;
    [[nodiscard]] const QString &homepage() const { return m_draft.homepage; }
    void setHomepage(const QString &homepage);
    void setCountryCode(const std::optional<QString> &code);
    void setGenre(const std::optional<QString> &tag);
    void setFolder(const std::optional<QUuid> &folder);
    [[nodiscard]] bool canSave() const { return m_draft.canSave(); }
    [[nodiscard]] bool canCheck() const;
    [[nodiscard]] StreamCheck *check() const { return m_check; }
    [[nodiscard]] MenuChoices *countries() const;
    [[nodiscard]] MenuChoices *genres() const;
    [[nodiscard]] MenuChoices *folders() const;

    Q_INVOKABLE void setStream(int index, const QString &text);
    // Appends an empty line.
    Q_INVOKABLE void addMirror();
    // Removes the line; the last one stays.
    Q_INVOKABLE void removeStream(int index);
    // Checks the first usable address; the name the stream announces may fill the name field.
    Q_INVOKABLE void checkStream();
    // Writes the station into the library (replacing the edited one in its place, or adding a new
    // one at the end of its folder) and shows its new values if it is playing; false, with
    // nothing written, while the draft cannot be saved.
    Q_INVOKABLE bool save();

    // The name a check's found name leaves in the draft: the found name when the draft's name is
    // empty or only repeats the host of its first usable address; none when the name stays.
    [[nodiscard]] static std::optional<QString> adoptedName(const StationDraft &draft, const std::optional<QString> &found);

Q_SIGNALS:
    void modelChanged();
    void titleChanged();
    void nameChanged();
    void streamsChanged();
    void streamCountChanged();
    void streamLabelsChanged();
    void homepageChanged();
    void countryCodeChanged();
    void genreChanged();
    void folderChanged();
    void validityChanged();

private:
    // Runs an edit of the lines and keeps what depends on them in step.
    void editStreams(const std::function<void(QStringList &)> &edit);

    FollowedModel m_model;
    StationDraft m_draft;
    StreamCheck *m_check;
    StationEditorChoices *m_countries;
    StationEditorChoices *m_genres;
    StationEditorChoices *m_folders;
};
