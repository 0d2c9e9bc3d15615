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
    <message><source>A LIST program is running. Stop it and close?</source><translation>LIST程序正在运行。停止并关闭吗？</translation></message>
    <message><source>A Go/NoGo test is running. Stop it and close?</source><translation>自动测试正在运行。停止并关闭吗？</translation></message>
    <message><source>Dynamic mode is running. Stop it and close?</source><translation>动态模式正在运行。停止并关闭吗？</translation></message>
    <message><source>A quick scan is running. Stop it and close?</source><translation>快速扫描正在运行。停止并关闭吗？</translation></message>
    <message><source>A battery test is running. Stop it and close?</source><translation>电池测试正在运行。停止并关闭吗？</translation></message>
    <message><source>A remote client controls the load. Stop it and close?</source><translation>负载正处于远程控制之下。停止并关闭吗？</translation></message>
    <message><source>Record</source><translation>记录</translation></message>
    <message><source>Writes every reading to a CSV file in %1</source><translation>将每个读数写入 %1 中的 CSV 文件</translation></message>
    <message><source>REC %1, %2, %3</source><translation>记录中 %1，%2，%3</translation></message>
    <message><source>Recording cannot start: %1</source><translation>无法开始记录：%1</translation></message>
    <message><source>Recording stopped: %1</source><translation>记录已停止：%1</translation></message>
    <message><source>Right-click for the configurations opened or saved last</source><translation>右键单击可选择最近打开或保存的配置</translation></message>
</context>
</TS>
