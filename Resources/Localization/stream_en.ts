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
</context>
</TS>
