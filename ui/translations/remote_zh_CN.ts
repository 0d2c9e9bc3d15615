<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>RemoteControl</name>
    <message>
        <source>Remote</source>
        <translation>远程</translation>
    </message>
    <message>
        <source>Remote control (SCPI over TCP)</source>
        <translation>远程控制（TCP 上的 SCPI）</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Idle time-out</source>
        <translation>空闲超时</translation>
    </message>
    <message>
        <source>127.0.0.1 accepts scripts on this computer only; another address lets the network in.</source>
        <translation>127.0.0.1 只接受本机的脚本；其他地址会向网络开放。</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>本地</translation>
    </message>
    <message>
        <source>Take the load back from the remote script</source>
        <translation>从远程脚本收回负载控制</translation>
    </message>
    <message>
        <source>A remote script controls the load</source>
        <translation>远程脚本正在控制负载</translation>
    </message>
    <message>
        <source>The remote-control server cannot listen on %1 port %2: %3</source>
        <translation>远程控制服务器无法在 %1 的端口 %2 上监听：%3</translation>
    </message>
</context>
</TS>
