<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Від %1 кбіт/с</source><translation>From %1 kbps</translation></message>
    <message><source>Показано %1 з %2</source><translation>Showing %1 of %2</translation></message>
    <message><source>Зупинити запис (%1)</source><translation>Stop Recording (%1)</translation></message>
    <message><source>Записувати ефір (%1)</source><translation>Record the Broadcast (%1)</translation></message>
    <message><source>Зберегти цю пісню (%1)</source><translation>Save This Song (%1)</translation></message>
    <message><source>Скопіювати назву треку (%1)</source><translation>Copy Track Title (%1)</translation></message>
    <message><source>Доброго ранку</source><translation>Good morning</translation></message>
    <message><source>Добрий день</source><translation>Good afternoon</translation></message>
    <message><source>Добрий вечір</source><translation>Good evening</translation></message>
    <message><source>Доброї ночі</source><translation>Good night</translation></message>
    <message><source>Будь-яка якість</source><translation>Any Quality</translation></message>
    <message><source>Показати Velumora</source><translation>Show Velumora</translation></message>
    <message><source>Радіо з усього світу</source><translation>Radio from all over the world</translation></message>
    <message><source>Настрої й жанри</source><translation>Moods and Genres</translation></message>
    <message><source>Оберіть настрій</source><translation>Pick a mood</translation></message>
    <message><source>Що слухаємо сьогодні?</source><translation>What shall we listen to today?</translation></message>
    <message><source>Українське радіо</source><translation>Ukrainian Radio</translation></message>
    <message><source>Радіо світу</source><translation>World Radio</translation></message>
    <message><source>Усі</source><translation>All</translation></message>
    <message><source>Якість</source><translation>Quality</translation></message>
    <message><source>Скинути фільтри</source><translation>Reset Filters</translation></message>
    <message><source>Немає станцій із такими фільтрами</source><translation>No stations match these filters</translation></message>
</context>
</TS>
