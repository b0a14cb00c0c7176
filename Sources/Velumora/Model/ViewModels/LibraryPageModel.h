#pragma once

// One library page: the favourites (no folder) or the page of one folder. Its rows are the page's
// sections: first the untitled one with the stations at the page's own level (on the favourites
// page led by the catalog's featured stations the library does not hold), then one per folder
// below it at any depth, depth-first, titled with the folder's path joined by " › ".

#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <limits>

class AppModel;
class LibraryNode;
struct LibraryFolder;
struct Station;

class LibraryPageModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    // The folder's UUID text; "" for the favourites page.
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(int count READ countForViews NOTIFY pageChanged)
    // A folder page whose folder the library no longer has.
    Q_PROPERTY(bool missing READ missing NOTIFY pageChanged)
    // Nothing to show: no station counted and no node at the page's level.
    Q_PROPERTY(bool empty READ empty NOTIFY pageChanged)

public:
    enum Role {
        // Empty for the untitled section.
        TitleRole = Qt::UserRole + 1,
        // The folder that drops go into: its UUID text, "" for the top level.
        FolderRole,
        // The section's stations as views take them: {id, name, tags}.
        StationsRole,
    };

    struct Section {
        QString title;
        QString folder;
        QVariantList stations;
        bool operator==(const Section &) const = default;
    };
    struct Subfolder {
        const LibraryFolder *folder = nullptr;
        QString path;
    };

    explicit LibraryPageModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] const QString &folder() const { return m_folder; }
    void setFolder(const QString &folder);

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] qint64 count() const { return m_count; }
    // QML's whole numbers are int.
    [[nodiscard]] int countForViews() const { return int(qMin<qint64>(m_count, std::numeric_limits<int>::max())); }
    [[nodiscard]] bool missing() const { return m_missing; }
    [[nodiscard]] bool empty() const { return m_empty; }
    [[nodiscard]] const QList<Section> &sections() const { return m_sections; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The folders below the nodes, depth-first in tree order, each with the names from the
    // nodes' level down to it joined by " › ".
    [[nodiscard]] static QList<Subfolder> subfolders(const QList<LibraryNode> &nodes, const QStringList &path = {});

Q_SIGNALS:
    void modelChanged();
    void folderChanged();
    void pageChanged();

private:
    void refresh();
    [[nodiscard]] QVariantList stations(const QList<LibraryNode> &nodes) const;

    FollowedModel m_model;
    QString m_folder;
    QString m_title;
    qint64 m_count = 0;
    bool m_missing = false;
    bool m_empty = true;
    QList<Section> m_sections;
};
