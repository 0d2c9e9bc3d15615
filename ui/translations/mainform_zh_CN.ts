<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TMainForm</name>
    <message><source>System Config</source><translation>系统配置</translation></message>
    <message><source>Battery Test</source><translation>电池放电</translation></message>
    <message><source>Result server: checking the connection</source><translation>结果服务器：正在检查连接</translation></message>
    <message><source>Result server: checking the connection, %1 rows waiting</source><translation>结果服务器：正在检查连接，%1 行待上传</translation></message>
    <message><source>Result server: not reachable</source><translation>结果服务器：无法连接</translation></message>
    <message><source>Result server: not reachable, %1 rows waiting</source><translation>结果服务器：无法连接，%1 行待上传</translation></message>
    <message><source>Result server: all rows uploaded</source><translation>结果服务器：已全部上传</translation></message>
    <message><source>Result server: 1 row waiting</source><translation>结果服务器：1 行待上传</translation></message>
    <message><source>Result server: %1 rows waiting</source><translation>结果服务器：%1 行待上传</translation></message>
    <message><source>not encrypted</source><translation>未加密</translation></message>
    <message><source>Save Config</source><translation>保存配置</translation></message>
    <message><source>Open Config</source><translation>打开配置</translation></message>
    <message><source>Help</source><translation>帮助</translation></message>
    <message><source>QuickSet</source><translation>快速设置</translation></message>
    <message><source>Program</source><translation>程序</translation></message>
    <message><source>AutoTest</source><translation>自动测试</translation></message>
    <message><source>HotKey</source><translation>热键</translation></message>
    <message><source>Transition</source><translation>动态</translation></message>
    <message><source>Scan</source><translation>扫描</translation></message>
</context>
</TS>
