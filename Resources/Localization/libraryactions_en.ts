<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message>
        <source>Нова тека</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>Плейлисти</source>
        <translation>Playlists</translation>
    </message>
    <message>
        <source>Зображення</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Оберіть плейлисти: M3U, PLS, ASX, XSPF або WPL. Кожен стане текою в улюблених.</source>
        <translation>Choose playlists: M3U, PLS, ASX, XSPF or WPL. Each becomes a folder in Favorites.</translation>
    </message>
    <message>
        <source>Додано станцій: %lld</source>
        <translation>Stations added: %lld</translation>
    </message>
    <message>
        <source>Теки в улюблених: %@.</source>
        <translation>Folders in Favorites: %@.</translation>
    </message>
    <message>
        <source>Нових станцій не додано</source>
        <translation>No new stations were added</translation>
    </message>
    <message>
        <source>Усі ці станції вже є в улюблених.</source>
        <translation>All these stations are already in Favorites.</translation>
    </message>
    <message>
        <source>У файлі немає станцій</source>
        <translation>The file has no stations</translation>
    </message>
    <message>
        <source>Оберіть файли бібліотеки BlarevonMac: user_library.json і favorites.json.</source>
        <translation>Choose the BlarevonMac library files: user_library.json and favorites.json.</translation>
    </message>
    <message>
        <source>Не вдалося прочитати бібліотеку BlarevonMac</source>
        <translation>Could not read the BlarevonMac library</translation>
    </message>
    <message>
        <source>У BlarevonMac немає станцій</source>
        <translation>BlarevonMac has no stations</translation>
    </message>
    <message>
        <source>Вони в теці «BlarevonMac». Станції, що вже є в каталозі, взято з нього.</source>
        <translation>They are in the folder “BlarevonMac”. Stations already in the catalog were taken from it.</translation>
    </message>
    <message>
        <source>Velumora — резервна копія %@.json</source>
        <translation>Velumora — backup %@.json</translation>
    </message>
    <message>
        <source>Не вдалося зберегти файл</source>
        <translation>Could not save the file</translation>
    </message>
    <message>
        <source>Улюблені Velumora</source>
        <translation>Velumora Favorites</translation>
    </message>
    <message>
        <source>Оберіть резервну копію Velumora.</source>
        <translation>Choose a Velumora backup.</translation>
    </message>
    <message>
        <source>Це не резервна копія Velumora</source>
        <translation>This is not a Velumora backup</translation>
    </message>
    <message>
        <source>Замінити улюблені резервною копією?</source>
        <translation>Replace Favorites with the backup?</translation>
    </message>
    <message>
        <source>Теки й станції з копії від %@ замінять ті, що є зараз. Скасувати це не можна.</source>
        <translation>The folders and stations of the backup from %@ will replace the current ones. This cannot be undone.</translation>
    </message>
    <message>
        <source>Замінити</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Скасувати</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Оберіть зображення для «%@».</source>
        <translation>Choose a picture for “%@”.</translation>
    </message>
</context>
</TS>
