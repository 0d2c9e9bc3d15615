<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>TSysConfigForm</name>
    <message>
        <source>Key-Arrow</source>
        <translation>方向键</translation>
    </message>
    <message>
        <source>Key-Page</source>
        <translation>翻页键</translation>
    </message>
    <message>
        <source>Mouse-Wheel</source>
        <translation>鼠标滚动</translation>
    </message>
    <message>
        <source>Max Voltage</source>
        <translation>最大电压</translation>
    </message>
    <message>
        <source>Max Current</source>
        <translation>最大电流</translation>
    </message>
    <message>
        <source>Max Res.</source>
        <translation>最大电阻</translation>
    </message>
    <message>
        <source>Max Power</source>
        <translation>最大功率</translation>
    </message>
    <message>
        <source>Comm Set</source>
        <translation>通信端口</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>BaudRate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>CommPort</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>校验位</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言设置</translation>
    </message>
    <message>
        <source>Auto Detect</source>
        <translation>自动设置</translation>
    </message>
    <message>
        <source>Manual  Set</source>
        <translation>手动设置</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Curve</source>
        <translation>曲线</translation>
    </message>
    <message>
        <source>TrackRate</source>
        <translation>跟踪速度</translation>
    </message>
    <message>
        <source>LineWidth</source>
        <translation>曲线宽度</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>System Config</source>
        <translation>系统配置</translation>
    </message>
    <message>
        <source>Model not identified yet: the limit is not bounded by a rating.</source>
        <translation>尚未识别负载型号：最大值不受额定值限制。</translation>
    </message>
    <message>
        <source>The baud rate &quot;%1&quot; is not a whole number.</source>
        <translation>波特率“%1”不是整数。</translation>
    </message>
</context>
</TS>
