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
    <message>
        <source>Remote, Local locked</source>
        <translation>远程，本地已锁定</translation>
    </message>
    <message>
        <source>The remote script has locked the Local button (SYST:RWLock)</source>
        <translation>远程脚本已锁定本地按钮（SYST:RWLock）</translation>
    </message>
    <message>
        <source>The operator holds the load: remote writes are refused</source>
        <translation>操作员正在控制负载：远程写命令被拒绝</translation>
    </message>
    <message>
        <source>Allow remote</source>
        <translation>允许远程</translation>
    </message>
    <message>
        <source>Let remote scripts control the load again</source>
        <translation>让远程脚本重新控制负载</translation>
    </message>
    <message>
        <source>SCPI %1 port %2 (allowed: %3)</source>
        <translation>SCPI %1 端口 %2（允许：%3）</translation>
    </message>
    <message>
        <source>this machine only</source>
        <translation>仅本机</translation>
    </message>
    <message>
        <source>The remote-control port listens on %1 port %2; connections are allowed from %3</source>
        <translation>远程控制端口监听 %1 端口 %2；允许来自 %3 的连接</translation>
    </message>
    <message>
        <source>Go/NoGo test of the remote script: %1</source>
        <translation>远程脚本的 Go/NoGo 测试：%1</translation>
    </message>
    <message>
        <source>Allowed clients</source>
        <translation>允许的客户端</translation>
    </message>
    <message>
        <source>Addresses or subnets that may connect, e.g. 192.168.10.0/24, 10.1.2.3; empty: this computer only.</source>
        <translation>允许连接的地址或子网，例如 192.168.10.0/24、10.1.2.3；为空：仅本机。</translation>
    </message>
</context>
</TS>
