<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message>
        <source>Станція не відповідає</source>
        <translation>The station is not responding</translation>
    </message>
    <message>
        <source>Сервер відповів кодом %lld</source>
        <translation>The server answered with code %lld</translation>
    </message>
    <message>
        <source>За адресою немає звуку</source>
        <translation>There is no audio at this address</translation>
    </message>
    <message>
        <source>Неправильна адреса потоку</source>
        <translation>Invalid stream address</translation>
    </message>
    <message>
        <source>Забагато переадресацій</source>
        <translation>Too many redirects</translation>
    </message>
    <message>
        <source>Сервер не відповідає</source>
        <translation>The server is not responding</translation>
    </message>
    <message>
        <source>Захищена адреса переадресувала на незахищену</source>
        <translation>A secure address redirected to an insecure one</translation>
    </message>
    <message>
        <source>Сервер не приймає з’єднання</source>
        <translation>The server refuses the connection</translation>
    </message>
    <message>
        <source>Сервер закрив з’єднання</source>
        <translation>The server closed the connection</translation>
    </message>
    <message>
        <source>Сервер не знайдено</source>
        <translation>Server not found</translation>
    </message>
    <message>
        <source>Не вдалося встановити захищене з’єднання</source>
        <translation>A secure connection could not be made</translation>
    </message>
    <message>
        <source>Не вдалося з’єднатися з сервером</source>
        <translation>Could not connect to the server</translation>
    </message>
    <message>
        <source>Звуковий сервер недоступний</source>
        <translation>The sound server cannot be reached</translation>
    </message>
</context>
</TS>
