<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>ConsoleView</name>
    <message>
        <source>Actual Value</source>
        <translation>实际值</translation>
    </message>
    <message>
        <source>Setting Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Use Mouse wheel , Arrow or Page Up/Down key to change the setting value</source>
        <translation>注意：你可以通过鼠标滚动及方向键或翻页键来设置值</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>电流</translation>
    </message>
    <message>
        <source>Resistance</source>
        <translation>电阻</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>功率</translation>
    </message>
    <message>
        <source>PC Control</source>
        <translation>PC 控制</translation>
    </message>
    <message>
        <source>Panel Control</source>
        <translation>面板控制</translation>
    </message>
    <message>
        <source>Input ON</source>
        <translation>输入打开</translation>
    </message>
    <message>
        <source>Input OFF</source>
        <translation>输入关闭</translation>
    </message>
    <message>
        <source>Short-circuit</source>
        <translation>短路</translation>
    </message>
    <message>
        <source>Open-circuit</source>
        <translation>开路</translation>
    </message>
    <message>
        <source>Local Enable</source>
        <translation>本地允许</translation>
    </message>
    <message>
        <source>Local Disable</source>
        <translation>本地禁止</translation>
    </message>
    <message>
        <source>Remote Sense</source>
        <translation>远程量测</translation>
    </message>
    <message>
        <source>Local Sense</source>
        <translation>本地量测</translation>
    </message>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>Time(S)</source>
        <translation>时间(S)</translation>
    </message>
    <message>
        <source>Voltage/Resistance/Power</source>
        <translation>电压/电阻/功率</translation>
    </message>
    <message>
        <source>Volt.</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>Res.</source>
        <translation>电阻</translation>
    </message>
</context>
<context>
    <name>MonitorPlot</name>
    <message>
        <source>Resume Tracking(&amp;R)</source>
        <translation>自动跟踪(&amp;R)</translation>
    </message>
    <message>
        <source>Auto Scale(&amp;S)</source>
        <translation>自动刻度(&amp;S)</translation>
    </message>
    <message>
        <source>Scroll Mode(&amp;L)</source>
        <translation>卷动模式(&amp;L)</translation>
    </message>
    <message>
        <source>Zoom Mode(&amp;Z)</source>
        <translation>缩放模式(&amp;Z)</translation>
    </message>
    <message>
        <source>Zoom In(&amp;I)</source>
        <translation>放大曲线(&amp;I)</translation>
    </message>
    <message>
        <source>Zoom Out(&amp;O)</source>
        <translation>缩小曲线(&amp;O)</translation>
    </message>
    <message>
        <source>Clear Data(&amp;C)</source>
        <translation>清除数据(&amp;C)</translation>
    </message>
    <message>
        <source>Display Plot(&amp;P)</source>
        <translation>放大图表(&amp;P)</translation>
    </message>
</context>
<context>
    <name>SwitchController</name>
    <message>
        <source>Please switch to PC control mode for operation!</source>
        <translation>请在PC控制模式下操作！</translation>
    </message>
</context>
<context>
    <name>ModeController</name>
    <message><source>The input is ON. Switching to %1 applies %2 %3 at once, which may draw more current than now.
Switch to %1?</source><translation>当前输入打开。切换到 %1 会立即设置 %2 %3，电流可能比现在大。
切换到 %1 吗？</translation></message>
</context>
<context>
    <name>SetValueLimit</name>
    <message><source>%1 %2 is above the %3 maximum, %4 %2</source><translation>%1 %2 超过 %3 最大值，按 %4 %2 设置</translation></message>
</context>
<context>
    <name>ProgressGauge</name>
    <message><source>Input is OFF</source><translation>输入关闭</translation></message>
</context>
<context>
    <name>ReadingsRecorder</name>
    <message><source>The folder %1 cannot be made.</source><translation>无法创建文件夹 %1。</translation></message>
</context>
<context>
    <name>RecentFilesMenu</name>
    <message><source>No recent files</source><translation>没有最近的文件</translation></message>
</context>
</TS>
