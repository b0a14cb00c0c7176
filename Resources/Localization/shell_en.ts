<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Зараз грає</source><translation>Now Playing</translation></message>
    <message><source>Почався запис за розкладом</source><translation>Scheduled recording started</translation></message>
    <message><source>%1, до %2</source><translation>%1, until %2</translation></message>
    <message><source>Без змін</source><translation>Flat</translation></message>
    <message><source>Підсилення басів</source><translation>Bass Boost</translation></message>
    <message><source>Підсилення високих частот</source><translation>Treble Boost</translation></message>
    <message><source>Голос</source><translation>Voice</translation></message>
    <message><source>Тихе слухання</source><translation>Late Night</translation></message>
</context>
</TS>
