<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Усі країни</source><translation>All Countries</translation></message>
    <message><source>Усі жанри</source><translation>All Genres</translation></message>
    <message><source>Radio Browser не відповідає</source><translation>Radio Browser is not responding</translation></message>
    <message><source>Десятки тисяч станцій із каталогу Radio Browser</source><translation>Tens of thousands of stations from the Radio Browser directory</translation></message>
    <message><source>Знайдені станції</source><translation>Stations found</translation></message>
    <message><source>Назва станції</source><translation>Station name</translation></message>
    <message><source>Пошук у Radio Browser</source><translation>Search Radio Browser</translation></message>
    <message><source>Країна</source><translation>Country</translation></message>
    <message><source>Жанр</source><translation>Genre</translation></message>
    <message><source>Пошук…</source><translation>Searching…</translation></message>
    <message><source>Нічого не знайдено</source><translation>Nothing found</translation></message>
    <message><source>Спробуйте іншу назву або приберіть фільтри.</source><translation>Try another name or remove the filters.</translation></message>
    <message><source>Спробувати ще раз</source><translation>Try Again</translation></message>
    <message><source>Показати ще</source><translation>Show More</translation></message>
    <message><source>Каталог Radio Browser (radio-browser.info) ведуть його слухачі</source><translation>The Radio Browser directory (radio-browser.info) is kept by its community of listeners</translation></message>
</context>
</TS>
