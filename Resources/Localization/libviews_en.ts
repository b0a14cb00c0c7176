<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Додати</source><translation>Add</translation></message>
    <message><source>Згорнути</source><translation>Collapse</translation></message>
    <message><source>Розгорнути</source><translation>Expand</translation></message>
    <message><source>Назва теки</source><translation>Folder name</translation></message>
    <message><source>Нова підтека</source><translation>New Subfolder</translation></message>
    <message><source>Нова станція…</source><translation>New Station…</translation></message>
    <message><source>Відкрити URL…</source><translation>Open URL…</translation></message>
    <message><source>Імпортувати плейлист…</source><translation>Import Playlist…</translation></message>
    <message><source>Перейменувати</source><translation>Rename</translation></message>
    <message><source>Експортувати в M3U…</source><translation>Export as M3U…</translation></message>
    <message><source>Видалити теку</source><translation>Delete Folder</translation></message>
    <message><source>Станції з неї лишаться в улюблених</source><translation>Its stations stay in your favourites</translation></message>
    <message><source>Улюблені</source><translation>Favourites</translation></message>
    <message numerus="yes"><source>%n станцій</source><translation><numerusform>%n station</numerusform><numerusform>%n stations</numerusform></translation></message>
    <message><source>Імпортувати…</source><translation>Import…</translation></message>
    <message><source>Ще немає улюблених</source><translation>No Favourites Yet</translation></message>
    <message><source>Тека порожня</source><translation>The Folder Is Empty</translation></message>
    <message><source>Позначте станцію зірочкою або перетягніть її сюди.</source><translation>Star a station or drag it here.</translation></message>
    <message><source>Теки більше немає</source><translation>The Folder Is Gone</translation></message>
    <message><source>Перетягніть сюди станції.</source><translation>Drag stations here.</translation></message>
    <message><source>Загальні</source><translation>General</translation></message>
    <message><source>Звук</source><translation>Sound</translation></message>
    <message><source>Клавіші</source><translation>Keys</translation></message>
    <message><source>Запис</source><translation>Recording</translation></message>
    <message><source>Треки</source><translation>Tracks</translation></message>
    <message><source>Дозволи</source><translation>Permissions</translation></message>
    <message><source>Про Velumora</source><translation>About Velumora</translation></message>
    <message><source>Версія %1 (%2)</source><translation>Version %1 (%2)</translation></message>
    <message><source>Інтернет-радіо для меломанів: десятки тисяч станцій з усього світу, улюблені під рукою, запис ефіру й розпізнавання пісень.</source><translation>Internet radio for music lovers: tens of thousands of stations from all over the world, your favourites at hand, recording and song recognition.</translation></message>
    <message><source>Створено:</source><translation>Made by</translation></message>
    <message><source>Команда Velumora</source><translation>the Velumora team</translation></message>
    <message><source>Сторінка програми</source><translation>Product page</translation></message>
    <message><source>Що нового у версії %1</source><translation>What’s New in Version %1</translation></message>
</context>
</TS>
