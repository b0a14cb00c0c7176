<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message>
        <source>Головна</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Історія</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Записи</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>Каталог</source>
        <translation>Catalogue</translation>
    </message>
    <message>
        <source>Україна</source>
        <translation>Ukraine</translation>
    </message>
    <message>
        <source>Жанри</source>
        <translation>Genres</translation>
    </message>
    <message>
        <source>Країни</source>
        <translation>Countries</translation>
    </message>
    <message>
        <source>Увесь світ</source>
        <translation>Whole world</translation>
    </message>
    <message>
        <source>Моя бібліотека</source>
        <translation>My library</translation>
    </message>
    <message>
        <source>Тека</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Пошук</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Випадкова станція</source>
        <translation>Random station</translation>
    </message>
    <message>
        <source>Відкрити URL (Ctrl+L)</source>
        <translation>Open URL (Ctrl+L)</translation>
    </message>
    <message>
        <source>Станції, жанри, країни</source>
        <translation>Stations, genres, countries</translation>
    </message>
    <message>
        <source>Очистити</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Слухати %1</source>
        <translation>Listen to %1</translation>
    </message>
    <message>
        <source>Видалити «%1»?</source>
        <translation>Delete “%1”?</translation>
    </message>
    <message>
        <source>Це ваша власна станція: вона є лише в бібліотеці й зникне назавжди.</source>
        <translation>This is your own station: it exists only in the library and will be gone for good.</translation>
    </message>
    <message>
        <source>Видалити</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Станція</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>Запис за розкладом</source>
        <translation>Scheduled recording</translation>
    </message>
    <message>
        <source>Відкрити URL</source>
        <translation>Open URL</translation>
    </message>
    <message>
        <source>Закрити</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Velumora</source>
        <translation>Velumora</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Відтворення</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>Довідка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Налаштування…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>Імпортувати з BlarevonMac</source>
        <translation>Import from BlarevonMac</translation>
    </message>
    <message>
        <source>Експортувати улюблені в M3U…</source>
        <translation>Export Favourites as M3U…</translation>
    </message>
    <message>
        <source>Зберегти резервну копію…</source>
        <translation>Save Backup…</translation>
    </message>
    <message>
        <source>Відновити з резервної копії…</source>
        <translation>Restore from Backup…</translation>
    </message>
    <message>
        <source>Сторінка Velumora в інтернеті</source>
        <translation>Velumora on the Web</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Слухати</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>Наступна станція</source>
        <translation>Next Station</translation>
    </message>
    <message>
        <source>Попередня станція</source>
        <translation>Previous Station</translation>
    </message>
    <message>
        <source>Прибрати з улюблених</source>
        <translation>Remove from Favourites</translation>
    </message>
    <message>
        <source>Додати в улюблені</source>
        <translation>Add to Favourites</translation>
    </message>
    <message>
        <source>Еквалайзер</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>Вихід звуку</source>
        <translation>Sound Output</translation>
    </message>
    <message>
        <source>Журнал подій</source>
        <translation>Event Log</translation>
    </message>
    <message>
        <source>Вийти з Velumora</source>
        <translation>Quit Velumora</translation>
    </message>
</context>
</TS>
