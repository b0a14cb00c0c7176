<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA" sourcelanguage="uk_UA">
<!-- Ukrainian is the source language; this file holds only the forms of the texts with a count. -->
<context>
    <name>Velumora</name>
    <message numerus="yes">
        <source>%n треків</source>
        <translation>
            <numerusform>%n трек</numerusform>
            <numerusform>%n треки</numerusform>
            <numerusform>%n треків</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n разів</source>
        <translation>
            <numerusform>%n раз</numerusform>
            <numerusform>%n рази</numerusform>
            <numerusform>%n разів</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n станцій</source>
        <translation>
            <numerusform>%n станція</numerusform>
            <numerusform>%n станції</numerusform>
            <numerusform>%n станцій</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n хв</source>
        <translation>
            <numerusform>%n хв</numerusform>
            <numerusform>%n хв</numerusform>
            <numerusform>%n хв</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n записів</source>
        <translation>
            <numerusform>%n запис</numerusform>
            <numerusform>%n записи</numerusform>
            <numerusform>%n записів</numerusform>
        </translation>
    </message>
</context>
</TS>
