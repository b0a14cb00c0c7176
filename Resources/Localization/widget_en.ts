<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Малий</source><translation>Small</translation></message>
    <message><source>Середній</source><translation>Medium</translation></message>
    <message><source>Великий</source><translation>Large</translation></message>
    <message><source>Запускати разом із системою</source><translation>Start with the session</translation></message>
    <message><source>Закрити віджет</source><translation>Close the widget</translation></message>
    <message><source>Зараз в ефірі</source><translation>On air now</translation></message>
    <message><source>Підключення…</source><translation>Connecting…</translation></message>
    <message><source>Нічого не грає</source><translation>Nothing is playing</translation></message>
    <message><source>Виберіть станцію</source><translation>Choose a station</translation></message>
    <message><source>Рекомендуємо</source><translation>Recommended</translation></message>
    <message><source>Тут з’являться станції, позначені зірочкою.</source><translation>Stations you star will appear here.</translation></message>
    <message><source>Іде запис</source><translation>Recording</translation></message>
</context>
</TS>
