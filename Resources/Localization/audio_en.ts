<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message>
        <source>Формат потоку не підтримується</source>
        <translation>The stream format is not supported</translation>
    </message>
    <message>
        <source>Потік пошкоджений</source>
        <translation>The stream is damaged</translation>
    </message>
</context>
</TS>
